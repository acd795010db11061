pragma ComponentBehavior: Bound

import QtQuick
import Orvane.Core
import Orvane.Ui

// One project: a dot (green while a dev server runs from it), parent/name,
// the package manager, and its scripts as chips that wrap.
Item {
    id: card
    required property string path
    required property string parentLabel
    required property string folderName
    required property string managerLabel
    required property string dotColor
    required property real dotOpacity
    required property var scripts
    signal run(string name)

    objectName: "card:" + folderName
    implicitHeight: content.implicitHeight + 16

    Rectangle {
        anchors.fill: parent
        radius: 10
        // The colour's own alpha composes exactly; item opacity rounds.
        color: Qt.rgba(ThemeStore.palette.fg.r, ThemeStore.palette.fg.g, ThemeStore.palette.fg.b, 0.04)
    }

    Column {
        id: content
        x: 11
        y: 8
        width: card.width - 22
        spacing: 7

        Item {
            width: content.width
            height: Math.max(name.implicitHeight, manager.implicitHeight)
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Rectangle {
                    objectName: "activeDot"
                    width: 6
                    height: 6
                    radius: 3
                    anchors.verticalCenter: parent.verticalCenter
                    color: ThemeStore.palette.color(card.dotColor)
                    opacity: card.dotOpacity
                }
                Text {
                    visible: card.parentLabel.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.parentLabel
                    color: ThemeStore.palette.comment
                    font.family: Fonts.family
                    font.pointSize: Fonts.points(11)
                }
                Text {
                    id: name
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.folderName
                    color: ThemeStore.palette.fg
                    font.family: Fonts.family
                    font.pointSize: Fonts.points(12.5)
                    font.weight: Font.DemiBold
                }
            }
            Text {
                id: manager
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: card.managerLabel
                color: ThemeStore.palette.comment
                font.family: Fonts.family
                font.pointSize: Fonts.points(9)
                font.weight: Font.Medium
            }
        }

        FlowLayout {
            width: content.width
            spacing: 5
            Repeater {
                model: card.scripts
                delegate: ScriptChip {
                    required property var modelData
                    name: modelData.name
                    highlighted: modelData.highlighted
                    tooltip: modelData.tooltip
                    onClicked: card.run(modelData.name)
                }
            }
        }
    }
}
