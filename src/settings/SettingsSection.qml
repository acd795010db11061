import QtQuick
import Orvane.Core
import Orvane.Ui

// One section of the settings page: its "// HEADER" line, an optional
// one-line explanation, then its controls.
Column {
    id: section
    property string title
    property string explanation
    property color explanationColor: ThemeStore.palette.comment
    default property alias content: holder.data
    spacing: 6

    Text {
        text: section.title
        color: ThemeStore.palette.comment
        font.family: Fonts.mono
        font.pointSize: Fonts.points(10)
        font.weight: Font.Medium
        font.letterSpacing: 0.5
    }
    Text {
        visible: section.explanation.length > 0
        width: section.width
        text: section.explanation
        color: section.explanationColor
        wrapMode: Text.Wrap
        font.family: Fonts.mono
        font.pointSize: Fonts.points(10.5)
    }
    Column {
        id: holder
        width: section.width
        spacing: 6
    }
}
