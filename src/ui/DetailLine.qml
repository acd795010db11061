import QtQuick
import Orvane.Core
import Orvane.Ui

// "label   value" in the unfolded detail of a server row.
Row {
    property string label
    property string value
    spacing: 8
    Text {
        width: 58
        text: parent.label
        color: ThemeStore.palette.comment
        font.family: Fonts.mono
        font.pointSize: Fonts.points(9.5)
        font.weight: Font.Medium
    }
    Text {
        text: parent.value
        color: ThemeStore.palette.dim
        font.family: Fonts.family
        font.pixelSize: 10
        elide: Text.ElideMiddle
        width: Math.min(implicitWidth, 300)
    }
}
