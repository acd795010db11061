import QtQuick
import Orvane.Core
import Orvane.Ui

// A text button with an optional symbol before it, on a faint capsule.
Rectangle {
    id: button
    property string symbol
    property string text
    property color tint: ThemeStore.palette.fg
    property real textSize: 10.5
    property real symbolSize: 10
    property bool active: true
    property bool filled: true
    signal clicked()

    implicitWidth: row.implicitWidth + (filled ? 20 : 4)
    implicitHeight: row.implicitHeight + 10
    radius: 7
    color: filled ? Qt.rgba(1, 1, 1, hover.hovered && button.active ? 0.12 : 0.06) : "transparent"
    opacity: active ? 1 : 0.4

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5
        SymbolIcon {
            visible: button.symbol.length > 0
            symbol: button.symbol
            size: button.symbolSize
            color: button.tint
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: button.text
            color: button.tint
            font.family: Fonts.mono
            font.pointSize: Fonts.points(button.textSize)
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    HoverHandler { id: hover; cursorShape: button.active ? Qt.PointingHandCursor : Qt.ArrowCursor }
    TapHandler { enabled: button.active; onTapped: button.clicked() }
}
