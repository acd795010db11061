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
        // A compositing manager may have started or stopped since the last time.
        onIsExpandedChanged: if (root.controller) root.controller.checkCompositor()
    }
    PanelTabsModel { id: tabsModel }
    StatusBarModel { id: statusModel; model: root.model }

    // Behind the island: the notch and island styles of the side indicator.
    SecondEarSlot { id: behindEar; objectName: "behindEar"; z: 0; overIsland: false }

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

        // The status row spans the island; the panel hangs below it, centred.
        Item {
            anchors.fill: parent

            StatusBarView {
                anchors.horizontalCenter: parent.horizontalCenter
                status: statusModel
                notchWidth: root.notchWidth
                notchHeight: root.notchHeight
                expanded: hover.isExpanded
                islandWidth: island.width
                leftCovered: root.badgeCover(true)
                rightCovered: root.badgeCover(false)
                Behavior on leftCovered { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
                Behavior on rightCovered { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
            }

            Loader {
                id: panelLoader
                anchors.horizontalCenter: parent.horizontalCenter
                y: root.notchHeight
                active: hover.isExpanded || opacity > 0
                opacity: hover.isExpanded ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 180 } }
                // Grows and shrinks with the island instead of being uncovered by it.
                transformOrigin: Item.Top
                scale: NotchLayout.panelScale(Qt.size(island.width, island.height), root.notchHeight,
                                              root.panelHeight, NotchLayout.panelWidth)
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
    SecondEarSlot { id: topEar; objectName: "topEar"; z: 2; overIsland: true }

    // Unbound like the panel above: the slots read the ids of this file.
    // qmllint disable unqualified
    component SecondEarSlot: Item {
        id: slot
        property bool overIsland
        readonly property bool shown: hover.secondEarVisible && statusModel.hasIndicators
                                      && (statusModel.style === "badge") === overIsland
        readonly property bool onRight: statusModel.side === "right"
        readonly property var pill: ear.pill
        // 0 → 1 while it slides out of the island's side; it hides at once.
        property real appear: 0
        visible: shown
        onShownChanged: {
            appearing.stop()
            appear = 0
            if (shown) appearing.start()
        }
        NumberAnimation { id: appearing; target: slot; property: "appear"; from: 0; to: 1; duration: 200; easing.type: Easing.OutCubic }
        // Without a compositor a window has no translucency: a fade would show
        // as a black box, so there it only slides.
        opacity: root.composited ? appear : 1
        width: ear.width
        height: ear.height
        // Placed against the collapsed island, where it shows.
        readonly property real restX: (onRight ? root.collapsedRight - width : root.collapsedLeft)
                                      + statusModel.secondEarOffset(statusModel.style, statusModel.side, width)
        x: restX + (1 - appear) * statusModel.secondEarSlide(statusModel.style, width) * (onRight ? -1 : 1)
        y: statusModel.style === "island" ? (root.notchHeight - height) / 2 : 0
        onXChanged: root.reportShape()
        onYChanged: root.reportShape()
        onWidthChanged: root.reportShape()
        onHeightChanged: root.reportShape()
        onVisibleChanged: root.reportShape()
        onOpacityChanged: root.reportShape()

        SecondEarView { id: ear; status: statusModel; notchHeight: root.notchHeight }
    }
    // qmllint enable unqualified

    readonly property real collapsedWidth: NotchLayout.islandSize(false, notchWidth, notchHeight).width
    readonly property real collapsedLeft: (width - collapsedWidth) / 2
    readonly property real collapsedRight: collapsedLeft + collapsedWidth
    // Without a window (view tests) there is nothing to clip.
    readonly property bool composited: controller ? controller.composited : true

    // The points of an ear the badge covers while it shows on that ear's side.
    function badgeCover(leftEar) {
        return topEar.shown ? statusModel.earCovered(statusModel.style, statusModel.side, leftEar) : 0
    }

    function reportShape() {
        if (!controller) return
        controller.islandSize = Qt.size(island.width, island.height)
        // Only what is drawn: a slot faded to nothing takes no clicks.
        const ear = topEar.visible && topEar.opacity > 0 ? topEar
                  : behindEar.visible && behindEar.opacity > 0 ? behindEar : null
        if (ear)
            controller.setSideShape(Qt.rect(ear.x, ear.y, ear.width, ear.height), ear.pill.topRadius,
                                    ear.pill.bottomRadius, ear.pill.capsule)
        else
            controller.setSideShape(Qt.rect(0, 0, 0, 0), 0, 0, false)
    }
    Component.onCompleted: reportShape()
}
