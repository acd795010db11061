import QtQuick
import Orvane.Ui

// A platform symbol name drawn as its Material Icons glyph.
Text {
    property string symbol
    property real size: 10
    property bool bold: false
    font.family: Symbols.fontFamily
    font.pixelSize: size * 1.25
    font.weight: bold ? Font.DemiBold : Font.Normal
    text: Symbols.glyph(symbol)
    verticalAlignment: Text.AlignVCenter
    horizontalAlignment: Text.AlignHCenter
}
