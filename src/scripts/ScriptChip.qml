import QtQuick
import Orvane.Core
import Orvane.Ui
import Orvane.Scripts

// A script as a capsule button: ▶ and its name; dev and start in the accent colour.
Item {
    id: chip
    property string name
    property bool highlighted
    property string tooltip
    signal clicked()

    readonly property var style: RunTabFormat.chipStyle(highlighted, hover.hovered, ThemeStore.palette.fg,
                                                        ThemeStore.palette.dim, ThemeStore.palette.accent)
    objectName: "chip:" + name
    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 7
    scale: hover.hovered ? 1.05 : 1.0
    Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: chip.style.fill
        border.width: 0.5
        border.color: chip.style.border
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutCubic } }
    }
    Row {
        id: label
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        SymbolIcon {
            symbol: "play.fill"
            size: 7
            bold: true
            color: chip.style.text
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: chip.name
            color: chip.style.text
            font.family: Fonts.family
            font.pointSize: Fonts.points(10.5)
            font.weight: Font.Medium
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: chip.clicked() }
    ToolTipText { text: chip.tooltip; shown: hover.hovered }
}
