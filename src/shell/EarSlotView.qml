import QtQuick
import Orvane.Core
import Orvane.Ui

// One ear of the status bar: logo, symbol or prefix, then the figure, a small
// suffix, and while expanded its label.
Row {
    id: ear
    property var slot
    property bool expanded: false
    spacing: 5
    visible: !slot.isEmpty

    BrandIcon {
        visible: ear.slot.logoPath.length > 0
        d: ear.slot.logoPath
        width: ear.slot.logoSize
        height: ear.slot.logoSize
        color: ThemeStore.palette.color(ear.slot.color)
        anchors.verticalCenter: parent.verticalCenter
    }
    SymbolIcon {
        visible: ear.slot.logoPath.length === 0 && ear.slot.symbol.length > 0
        symbol: ear.slot.symbol
        size: 10
        bold: true
        color: ThemeStore.palette.color(ear.slot.color)
        anchors.verticalCenter: parent.verticalCenter
    }
    Text {
        visible: ear.slot.logoPath.length === 0 && ear.slot.symbol.length === 0 && ear.slot.prefix.length > 0
        text: ear.slot.prefix
        color: ThemeStore.palette.color(ear.slot.color)
        font.family: Fonts.family
        font.pixelSize: 11
        font.bold: true
        anchors.verticalCenter: parent.verticalCenter
    }
    RollingNumber {
        objectName: "earValue"
        visible: ear.slot.value.length > 0
        text: ear.slot.value
        color: ThemeStore.palette.color(ear.slot.valueColor)
        pixelSize: 13
        anchors.verticalCenter: parent.verticalCenter
    }
    Text {
        visible: ear.slot.suffix.length > 0
        text: ear.slot.suffix
        color: ThemeStore.palette.dim
        font.family: Fonts.family
        font.pixelSize: 9
        font.weight: Font.Medium
        anchors.verticalCenter: parent.verticalCenter
    }
    Text {
        visible: ear.expanded
        text: ear.slot.label
        color: ThemeStore.palette.dim
        font.family: Fonts.family
        font.pixelSize: 11
        font.weight: Font.Medium
        anchors.verticalCenter: parent.verticalCenter
    }
}
