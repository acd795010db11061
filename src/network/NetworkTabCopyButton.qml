import QtQuick
import Orvane.Core
import Orvane.Ui
import Orvane.Network

// "copy" beside an address: puts the value on the clipboard and says "copied"
// for a moment. The feedback is shared by the whole tab, so only the buttons
// of the text copied last show it.
HoverPill {
    id: button
    required property string value
    required property CopyFeedback feedback
    // Reading the palette and the copied text makes the look follow both.
    readonly property var look: (ThemeStore.palette, NetworkTabFormat.copyButton(value, feedback.copiedText))
    readonly property color tint: ThemeStore.palette.color(look.color)

    objectName: "copyButton"
    tooltip: look.tooltip
    onClicked: feedback.copy(value)

    Row {
        spacing: 3
        SymbolIcon {
            symbol: button.look.symbol
            size: 9
            bold: true
            color: button.tint
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: button.look.text
            color: button.tint
            font.family: Fonts.mono
            font.pointSize: Fonts.points(9.5)
            font.weight: Font.Medium
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
