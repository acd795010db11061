import QtQuick
import Orvane.Core
import Orvane.Ui
import Orvane.Network

// One address on a tinted card: the symbol and label over the address in
// large mono figures, and its copy button at the right end.
Item {
    id: ipCard
    required property string label
    required property string value
    required property string colorName
    required property string symbol
    required property CopyFeedback feedback
    readonly property color tint: ThemeStore.palette.color(colorName)

    implicitHeight: content.implicitHeight + 24

    NetworkTabCard { anchors.fill: parent; tint: ipCard.tint }

    Item {
        id: content
        x: 12
        y: 12
        width: parent.width - 24
        implicitHeight: Math.max(texts.implicitHeight, copy.implicitHeight)
        height: implicitHeight

        Column {
            id: texts
            spacing: 2
            width: parent.width - copy.width - 12
            anchors.verticalCenter: parent.verticalCenter
            Row {
                spacing: 5
                SymbolIcon {
                    symbol: ipCard.symbol
                    size: 10
                    color: ipCard.tint
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    objectName: "cardLabel"
                    text: ipCard.label
                    color: ThemeStore.palette.comment
                    font.family: Fonts.mono
                    font.pixelSize: 10
                    font.weight: Font.Medium
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Text {
                objectName: "cardValue"
                width: Math.min(implicitWidth, texts.width)
                text: ipCard.value
                elide: Text.ElideMiddle
                color: ThemeStore.palette.fg
                font.family: Fonts.mono
                font.pixelSize: 21
                font.bold: true
            }
        }
        NetworkTabCopyButton {
            id: copy
            value: ipCard.value
            feedback: ipCard.feedback
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
