import QtQuick
import Orvane.Core
import Orvane.Ui

// "key  value" in the unfolded part of a repository row: the key in a 50 pt
// column, the value on one line, shortened in the middle.
Row {
    id: line
    property string key
    property string value
    property color tint
    spacing: 6
    Text {
        width: 50
        text: line.key
        color: ThemeStore.palette.comment
        font.family: Fonts.family
        font.pointSize: Fonts.points(9.5)
        font.weight: Font.Medium
    }
    Text {
        objectName: "detailValue"
        text: line.value
        color: line.tint
        font.family: Fonts.family
        font.pixelSize: 10
        elide: Text.ElideMiddle
        width: Math.min(implicitWidth, 400)
    }
}
