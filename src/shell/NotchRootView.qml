import QtQuick
import Orvane.Ui
import Orvane.Shell

// The content of one notch window: the black island at the top centre, which
// grows into the panel while the pointer rests on it, and the side indicator.
Item {
    id: root

    required property PanelModel model
    required property real notchWidth
    required property real notchHeight
    property var controller: null

    readonly property real panelHeight: panelLoader.item ? (panelLoader.item as Item).implicitHeight : 0
    readonly property size targetSize: NotchLayout.islandSize(hover.isExpanded, notchWidth, notchHeight, panelHeight)

    NotchHover {
        id: hover
        model: root.model
        onSettingsRequested: if (root.controller) root.controller.settingsRequested()
    }
    PanelTabsModel { id: tabsModel }
    StatusBarModel { id: statusModel; model: root.model }

    // Behind the island: the notch and island styles of the side indicator.
    SecondEarSlot { id: behindEar; z: 0; overIsland: false }

    Item {
        id: island
        objectName: "island"
        z: 1
        anchors.horizontalCenter: parent.horizontalCenter
        y: 0
        width: root.targetSize.width
        height: root.targetSize.height
        clip: true

        Behavior on width { NumberAnimation { duration: Motion.springDuration; easing: Motion.spring } }
        Behavior on height { NumberAnimation { duration: Motion.springDuration; easing: Motion.spring } }
        onWidthChanged: root.reportShape()
        onHeightChanged: root.reportShape()

        NotchShape {
            anchors.fill: parent
            topCornerRadius: 10
            bottomCornerRadius: 13
            fillColor: "black"
        }

        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 0

            StatusBarView {
                status: statusModel
                notchWidth: root.notchWidth
                notchHeight: root.notchHeight
                expanded: hover.isExpanded
            }

            Loader {
                id: panelLoader
                active: hover.isExpanded || opacity > 0
                opacity: hover.isExpanded ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 180 } }
                // Qt 6.4's Loader creates its item in a context of its own, which a
                // bound component (pragma ComponentBehavior) refuses, so this file
                // stays unbound and the panel reads the ids of this file directly.
                // qmllint disable unqualified
                sourceComponent: ExpandedNotchView {
                    model: root.model
                    tabs: tabsModel
                    onSettingsRequested: hover.openSettings()
                }
                // qmllint enable unqualified
            }
        }

        NotchShape {
            anchors.fill: parent
            topCornerRadius: 10
            bottomCornerRadius: 13
            fillColor: "transparent"
            strokeColor: Qt.rgba(1, 1, 1, 0.08)
            strokeWidth: 1
        }

        HoverHandler {
            onHoveredChanged: hover.handleHover(hovered)
        }
    }

    // Over the island: the badge style, which overlaps the island's edge.
    SecondEarSlot { id: topEar; z: 2; overIsland: true }

    // Unbound like the panel above: the slots read the ids of this file.
    // qmllint disable unqualified
    component SecondEarSlot: Item {
        id: slot
        property bool overIsland
        readonly property bool shown: hover.secondEarVisible && statusModel.hasIndicators
                                      && (statusModel.style === "badge") === overIsland
        readonly property bool onRight: statusModel.side === "right"
        visible: shown || fade.running
        opacity: shown ? 1 : 0
        Behavior on opacity { NumberAnimation { id: fade; duration: 200; easing.type: Easing.OutCubic } }
        width: ear.width
        height: ear.height
        // The offset follows the style (read here) and the side (onRight).
        x: (onRight ? island.x + island.width - width : island.x) + (statusModel.style, statusModel.secondEarOffset(width))
           + (shown ? 0 : (onRight ? -12 : 12))
        Behavior on x { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        y: statusModel.style === "island" ? (root.notchHeight - height) / 2 : 0
        onXChanged: root.reportShape()
        onVisibleChanged: root.reportShape()

        SecondEarView { id: ear; status: statusModel; notchHeight: root.notchHeight }
    }
    // qmllint enable unqualified

    function reportShape() {
        if (!controller) return
        controller.islandSize = Qt.size(island.width, island.height)
        const ear = topEar.visible ? topEar : behindEar.visible ? behindEar : null
        controller.sideRect = ear ? Qt.rect(ear.x, ear.y, ear.width, ear.height) : Qt.rect(0, 0, 0, 0)
    }
    Component.onCompleted: reportShape()
}
