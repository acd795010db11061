import QtQuick
import Orvane.Ui

// A symbol and a title in one colour, on that colour at 12 %.
Item {
    id: pill
    required property string symbol
    required property string title
    required property color tint
    signal clicked()

    implicitWidth: content.implicitWidth + 24
    implicitHeight: content.implicitHeight + 14
    scale: hover.hovered ? 1.04 : 1.0
    Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Qt.rgba(pill.tint.r, pill.tint.g, pill.tint.b, 0.12)
    }
    Row {
        id: content
        anchors.centerIn: parent
        spacing: 5
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            symbol: pill.symbol
            size: 10
            bold: true
            color: pill.tint
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: pill.title
            color: pill.tint
            font.family: Fonts.mono
            font.pointSize: Fonts.points(10.5)
            font.weight: Font.Medium
        }
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: pill.clicked() }
}
