pragma ComponentBehavior: Bound

import QtQuick
import Orvane.Core
import Orvane.Ui
import Orvane.Shell

// The panel under the status bar: the tab strip with the keep-awake and
// settings buttons, then the selected tab's content.
Item {
    id: panel
    required property PanelModel model
    required property PanelTabsModel tabs
    property real panelWidth: NotchLayout.panelWidth
    signal settingsRequested()

    width: panelWidth
    implicitHeight: column.implicitHeight + 10 + 16

    Component.onCompleted: tabs.ensureValidTab()

    Column {
        id: column
        x: 20
        y: 10
        width: panel.panelWidth - 40
        spacing: 10

        Item {
            width: parent.width
            height: Math.max(strip.implicitHeight, awake.implicitHeight)

            Rectangle {
                anchors.bottom: strip.bottom
                x: strip.x
                width: strip.width
                height: 1.5
                color: ThemeStore.palette.comment
            }
            Row {
                id: strip
                objectName: "tabStrip"
                spacing: 4
                anchors.verticalCenter: parent.verticalCenter
                Repeater {
                    model: panel.tabs.visibleTabs
                    TabButton {
                        id: tabButton
                        required property string modelData
                        objectName: modelData + "TabButton"
                        tab: modelData
                        isSelected: panel.tabs.selectedTab === tabButton.modelData
                        onActivated: panel.tabs.selectedTab = tabButton.modelData
                    }
                }
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                HoverPill {
                    id: awake
                    objectName: "keepAwakeButton"
                    tooltip: panel.model.keepAwakeReason
                    onClicked: panel.model.toggleKeepAwake()
                    SymbolIcon {
                        symbol: PanelFormat.keepAwakeSymbol(panel.model.keepAwakeActive)
                        size: 11
                        bold: true
                        color: ThemeStore.palette.color(PanelFormat.keepAwakeColor(panel.model.keepAwakeActive))
                    }
                }
                HoverPill {
                    objectName: "settingsButton"
                    tooltip: "Settings"
                    onClicked: panel.settingsRequested()
                    SymbolIcon { symbol: "gearshape"; size: 11; bold: true; color: ThemeStore.palette.dim }
                }
            }
        }

        Loader {
            id: content
            objectName: "tabContent"
            width: parent.width
            // The tab registry names the selected tab's view; each takes the model.
            function show() { setSource(PanelFormat.viewSource(panel.tabs.selectedTab), { model: panel.model }) }
            Component.onCompleted: show()
            Connections {
                target: panel.tabs
                function onSelectedTabChanged() { content.show() }
            }
        }
    }
}
