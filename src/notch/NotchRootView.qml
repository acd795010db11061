import QtQuick
import Orvane

// The content of one notch window: the black island at the top centre, which
// grows into the panel while the pointer rests on it.
Item {
    id: root

    required property NotchViewModel model
    required property real notchWidth
    required property real notchHeight
    property var controller: null

    readonly property size targetSize: NotchLayout.islandSize(hover.isExpanded, notchWidth, notchHeight)

    NotchHover {
        id: hover
        model: root.model
        onSettingsRequested: if (root.controller) root.controller.settingsRequested()
    }

    Item {
        id: island
        objectName: "island"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 0
        width: root.targetSize.width
        height: root.targetSize.height
        clip: true

        Behavior on width { NumberAnimation { duration: Motion.springDuration; easing: Motion.spring } }
        Behavior on height { NumberAnimation { duration: Motion.springDuration; easing: Motion.spring } }

        onWidthChanged: root.reportSize()
        onHeightChanged: root.reportSize()

        NotchShape {
            anchors.fill: parent
            topCornerRadius: 10
            bottomCornerRadius: 13
            fillColor: "black"
        }

        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 0

            StatusBarPlaceholder {
                model: root.model
                notchWidth: root.notchWidth
                notchHeight: root.notchHeight
                expanded: hover.isExpanded
            }

            ExpandedPlaceholder {
                visible: opacity > 0
                opacity: hover.isExpanded ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 180 } }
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

    function reportSize() {
        if (controller) controller.islandSize = Qt.size(island.width, island.height)
    }
    Component.onCompleted: reportSize()
}
