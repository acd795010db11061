import QtQuick
import Orvane.Core
import Orvane.Ui
import Orvane.Network

// One figure of the speed test: its symbol, the number and its unit. The
// metric whose phase is running stands out slightly larger.
Row {
    id: metric
    // {symbol, value, unit, color, active, scale, symbolOpacity}
    required property var info
    readonly property color tint: ThemeStore.palette.color(info.color)

    spacing: 5
    scale: info.scale
    Behavior on scale { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }

    SymbolIcon {
        symbol: metric.info.symbol
        size: 11
        bold: true
        color: metric.tint
        opacity: metric.info.symbolOpacity
        anchors.verticalCenter: parent.verticalCenter
    }
    NetworkTabRollingFigure {
        objectName: "speedFigure"
        text: metric.info.value
        color: ThemeStore.palette.fg
        pixelSize: 16
        anchors.verticalCenter: parent.verticalCenter
    }
    Text {
        text: metric.info.unit
        color: ThemeStore.palette.comment
        font.family: Fonts.mono
        font.pixelSize: 9
        anchors.verticalCenter: parent.verticalCenter
    }
}
