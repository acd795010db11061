import QtQuick
import Orvane.Core
import Orvane.Ui
import Orvane.Shell

// One ear of the status bar: logo, symbol or prefix, then the figure and a
// small suffix; while the island is open its label follows, where the ear has room.
Item {
    id: ear
    property var slot
    property bool leftEar: true
    property real earWidth: 100
    property real progress: 0
    property real covered: 0
    visible: !slot.isEmpty

    readonly property real contentWidth: content.implicitWidth
    readonly property real contentX: NotchLayout.earContentX(progress, earWidth, content.implicitWidth,
                                                             content.implicitWidth + NotchLayout.labelSpacing + label.implicitWidth,
                                                             leftEar, covered)

    Row {
        id: content
        x: ear.contentX
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5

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
    }
    // Shown at once where it fits, faded in; gone the moment it would not.
    Text {
        id: label
        objectName: "earLabel"
        x: content.x + content.implicitWidth + NotchLayout.labelSpacing
        anchors.verticalCenter: parent.verticalCenter
        visible: ear.progress > 0 && NotchLayout.labelFits(content.x, content.implicitWidth, implicitWidth, ear.earWidth)
        onVisibleChanged: if (visible) fadeIn.restart()
        NumberAnimation on opacity { id: fadeIn; from: 0; to: 1; duration: 120; easing.type: Easing.OutCubic; running: false }
        text: ear.slot.label
        color: ThemeStore.palette.dim
        font.family: Fonts.family
        font.pixelSize: 11
        font.weight: Font.Medium
    }
}
