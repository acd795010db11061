import QtQuick
import Orvane.Core
import Orvane.Ui

// One window of the local estimate: its title and calibrated percentage, the
// tokens that count against the limits, then messages and cache reads.
Rectangle {
    id: card
    required property var info  // one entry of ClaudeTabModel.localCards

    readonly property color accent: ThemeStore.palette.color(info.accent)
    implicitHeight: content.implicitHeight + 20
    radius: 8
    color: Qt.rgba(accent.r, accent.g, accent.b, 0.08)
    border.width: 1
    border.color: Qt.rgba(accent.r, accent.g, accent.b, 0.22)

    Column {
        id: content
        x: 10
        y: 10
        width: card.width - 20
        spacing: 4

        Item {
            width: parent.width
            height: Math.max(title.implicitHeight, percent.implicitHeight)
            Text {
                id: title
                anchors.baseline: percent.baseline
                text: card.info.title
                color: ThemeStore.palette.dim
                font.family: Fonts.family
                font.pointSize: Fonts.points(9.5)
                font.weight: Font.Medium
            }
            Text {
                id: percent
                objectName: "localPercent"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: card.info.percentText.length > 0
                text: card.info.percentText
                color: ThemeStore.palette.color(card.info.percentColor)
                font.family: Fonts.family
                font.pixelSize: 11
                font.bold: true
            }
        }
        Row {
            spacing: 3
            Text {
                id: tokens
                objectName: "localTokens"
                text: card.info.tokens
                color: card.accent
                font.family: Fonts.family
                font.pixelSize: 17
                font.bold: true
            }
            Text {
                anchors.baseline: tokens.baseline
                text: "tk"
                color: ThemeStore.palette.comment
                font.family: Fonts.family
                font.pixelSize: 9
            }
        }
        Text {
            objectName: "localDetail"
            width: parent.width
            elide: Text.ElideRight
            text: card.info.detail
            color: ThemeStore.palette.comment
            font.family: Fonts.family
            font.pointSize: Fonts.points(8.5)
        }
    }
}
