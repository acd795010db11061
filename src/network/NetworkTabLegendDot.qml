import QtQuick
import Orvane.Core
import Orvane.Ui

// A legend entry of the speed graph: a dot of the curve's colour and its name.
Row {
    id: dot
    required property string label
    required property color tint
    spacing: 4

    Rectangle {
        width: 6
        height: 6
        radius: 3
        color: dot.tint
        anchors.verticalCenter: parent.verticalCenter
    }
    Text {
        text: dot.label
        color: ThemeStore.palette.comment
        font.family: Fonts.mono
        font.pointSize: Fonts.points(8.5)
        anchors.verticalCenter: parent.verticalCenter
    }
}
