import QtQuick
import Orvane.Ui

// A small outlined tag ("lan", "ngrok") in its colour.
Rectangle {
    id: chip
    property alias text: label.text
    property color tint
    property string tooltip
    implicitWidth: label.implicitWidth + 8
    implicitHeight: label.implicitHeight + 2
    radius: 3
    color: "transparent"
    border.width: 1
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.4)
    Text {
        id: label
        anchors.centerIn: parent
        color: chip.tint
        font.family: Fonts.mono
        font.pointSize: Fonts.points(8.5)
        font.bold: true
    }
    HoverHandler { id: hover }
    ToolTipText { text: chip.tooltip; shown: hover.hovered }
}
