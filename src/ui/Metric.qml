import QtQuick
import Orvane.Ui

// A small symbol and a figure, both in the metric's colour; absent values hide it.
Row {
    property string symbol
    property string value
    property color tint
    visible: value.length > 0
    spacing: 3
    SymbolIcon { symbol: parent.symbol; size: 8; color: parent.tint; anchors.verticalCenter: parent.verticalCenter }
    Text {
        text: parent.value
        color: parent.tint
        font.family: Fonts.mono
        font.pointSize: Fonts.points(9.5)
        anchors.verticalCenter: parent.verticalCenter
    }
}
