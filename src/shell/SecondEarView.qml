pragma ComponentBehavior: Bound

import QtQuick
import Orvane.Core
import Orvane.Ui
import Orvane.Shell

// The side indicator beside the island: focus, keep-awake, port conflicts and
// high Claude usage, as a coloured badge, a small notch or a small island.
Item {
    id: ear
    required property StatusBarModel status
    required property real notchHeight
    readonly property var pill: status.pill(status.style, status.side, notchHeight)

    width: row.implicitWidth + pill.leadingMargin + pill.trailingMargin
    height: pill.height

    NotchShape {
        visible: !ear.pill.capsule
        anchors.fill: parent
        topCornerRadius: ear.pill.topRadius
        bottomCornerRadius: ear.pill.bottomRadius
        fillColor: ear.pill.filled ? ThemeStore.palette.color(ear.status.dominantColor) : "black"
        strokeColor: Qt.rgba(1, 1, 1, ear.pill.strokeOpacity)
        strokeWidth: ear.pill.strokeOpacity > 0 ? 1 : 0
    }
    Rectangle {
        visible: ear.pill.capsule
        anchors.fill: parent
        radius: height / 2
        color: "black"
        border.color: Qt.rgba(1, 1, 1, ear.pill.strokeOpacity)
        border.width: 1
    }
    Row {
        id: row
        x: ear.pill.leadingMargin
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Repeater {
            model: ear.status.indicators
            Row {
                id: indicator
                required property var modelData
                spacing: 3
                readonly property color tint: ear.pill.filled ? "black" : ThemeStore.palette.color(indicator.modelData.color)
                SymbolIcon {
                    visible: indicator.modelData.symbol.length > 0
                    symbol: indicator.modelData.symbol
                    size: 9.5
                    bold: true
                    color: indicator.tint
                    anchors.verticalCenter: parent.verticalCenter
                }
                BrandIcon {
                    visible: indicator.modelData.kind === "claude"
                    d: BrandLogos.claudeMark
                    width: 11
                    height: 11
                    color: indicator.tint
                    anchors.verticalCenter: parent.verticalCenter
                }
                // Tabular digits: the clock keeps its width as it counts.
                TabularText {
                    objectName: "secondEarClock"
                    visible: indicator.modelData.clock
                    text: ear.status.focusClock
                    color: indicator.tint
                    font.family: Fonts.family
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    visible: indicator.modelData.text.length > 0
                    text: indicator.modelData.text
                    color: indicator.tint
                    font.family: Fonts.family
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }
}
