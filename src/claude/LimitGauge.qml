pragma ComponentBehavior: Bound

import QtQuick
import Orvane.Core
import Orvane.Ui

// One account limit: caption and percentage, a bar of segments lit up to the
// percentage, and when the window has one, the countdown to its reset.
// Every figure comes computed from ClaudeTabModel.gauges.
Column {
    id: gauge
    property string title
    property string percentText
    property string colorName: "green"  // palette field of the number and the lit segments
    property int filled: 0
    property int segments: 28
    property bool estimate: false
    property string resetText

    readonly property color tint: ThemeStore.palette.color(colorName)
    spacing: 6

    Item {
        width: gauge.width
        height: Math.max(titleText.implicitHeight, percent.implicitHeight)
        Text {
            id: titleText
            objectName: "gaugeTitle"
            anchors.baseline: percent.baseline
            text: gauge.title
            color: ThemeStore.palette.dim
            font.family: Fonts.family
            font.pixelSize: 11
            font.weight: Font.Medium
        }
        Text {
            visible: gauge.estimate
            anchors.left: titleText.right
            anchors.leftMargin: 6
            anchors.baseline: percent.baseline
            text: "~est"
            color: ThemeStore.palette.comment
            font.family: Fonts.family
            font.pixelSize: 8
        }
        Text {
            id: percent
            objectName: "gaugePercent"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: gauge.percentText
            color: gauge.tint
            font.family: Fonts.mono
            font.pixelSize: 12
            font.bold: true
        }
    }

    Row {
        id: bar
        objectName: "gaugeBar"
        spacing: 2
        readonly property real cellWidth: (gauge.width - spacing * (gauge.segments - 1)) / gauge.segments
        Repeater {
            model: gauge.segments
            Rectangle {
                required property int index
                readonly property bool lit: index < gauge.filled
                width: bar.cellWidth
                height: 8
                radius: 1
                color: lit ? gauge.tint : ThemeStore.palette.comment
                opacity: lit ? 1 : 0.25
            }
        }
    }

    Text {
        objectName: "gaugeReset"
        visible: gauge.resetText.length > 0
        text: gauge.resetText
        color: ThemeStore.palette.comment
        font.family: Fonts.mono
        font.pixelSize: 9
    }
}
