import QtQuick
import Orvane.Core
import Orvane.Ui
import Orvane.Shell

// One tab of the strip: its icon, its title in lower case while selected, and
// an accent underline under the selected one.
Item {
    id: tabButton
    required property string tab
    required property bool isSelected
    signal activated()

    readonly property color tint: ThemeStore.palette.color(PanelFormat.buttonColor(isSelected, hover.hovered))
    readonly property string logoPath: PanelFormat.logoPath(tab)
    implicitWidth: labelRow.implicitWidth + 16
    implicitHeight: 3 + labelRow.implicitHeight + 4 + 1.5

    Row {
        id: labelRow
        x: 8
        y: 3
        spacing: 4
        BrandIcon {
            visible: tabButton.logoPath.length > 0
            d: tabButton.logoPath
            width: 12
            height: 12
            color: tabButton.tint
            anchors.verticalCenter: parent.verticalCenter
        }
        SymbolIcon {
            visible: tabButton.logoPath.length === 0
            symbol: PanelFormat.symbol(tabButton.tab)
            size: 10
            bold: true
            color: tabButton.tint
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            visible: tabButton.isSelected
            text: PanelFormat.title(tabButton.tab).toLowerCase()
            color: tabButton.tint
            font.family: Fonts.family
            font.pixelSize: 11
            font.weight: Font.DemiBold
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1.5
        color: tabButton.isSelected ? ThemeStore.palette.accent : "transparent"
        Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.OutCubic } }
    }
    HoverHandler { id: hover }
    TapHandler { onTapped: tabButton.activated() }
}
