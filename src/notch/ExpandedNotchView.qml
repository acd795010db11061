import QtQuick
import Orvane

// The panel under the status bar: the tab strip with the keep-awake and
// settings buttons, then the selected tab's content.
Item {
    id: panel
    required property NotchViewModel model
    required property PanelTabsModel tabs
    property real panelWidth: NotchLayout.panelWidth
    property real rowHeight: 48
    property real rowSpacing: 3
    property int maxRows: 6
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
                        required property string modelData
                        objectName: modelData + "TabButton"
                        tab: modelData
                        isSelected: panel.tabs.selectedTab === modelData
                        onActivated: panel.tabs.selectedTab = modelData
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
            width: parent.width
            sourceComponent: panel.tabs.selectedTab === "servers" ? serversTab
                           : panel.tabs.selectedTab === "network" ? networkTab
                           : panel.tabs.selectedTab === "claude" ? claudeTab : emptyTab
        }
    }

    Component {
        id: serversTab
        ServersTabView {
            model: panel.model
            rowHeight: panel.rowHeight
            rowSpacing: panel.rowSpacing
            maxRows: panel.maxRows
        }
    }
    Component { id: networkTab; NetworkTabView { model: panel.model } }
    Component { id: claudeTab; ClaudeTabView { model: panel.model } }
    Component { id: emptyTab; Item { height: 40 } }
}
