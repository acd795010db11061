import QtQuick
import Orvane.Shell

// The top row of the island: left ear, the camera gap, right ear. Collapsed
// each ear is 100 wide and centred; expanded the row spans the panel.
Row {
    id: bar
    // The window's one status model, made by the root view.
    required property StatusBarModel status
    required property real notchWidth
    required property real notchHeight
    required property bool expanded
    property real panelWidth: NotchLayout.panelWidth

    readonly property real earWidth: NotchLayout.earWidth(expanded, notchWidth, panelWidth)

    Item {
        width: bar.earWidth
        height: bar.notchHeight
        EarSlotView {
            objectName: "leftEar"
            slot: bar.status.leftSlot
            expanded: bar.expanded
            anchors.verticalCenter: parent.verticalCenter
            x: bar.expanded ? 18 : (parent.width - width) / 2
        }
    }
    Item { width: bar.notchWidth; height: bar.notchHeight }
    Item {
        width: bar.earWidth
        height: bar.notchHeight
        EarSlotView {
            objectName: "rightEar"
            slot: bar.status.rightSlot
            expanded: bar.expanded
            anchors.verticalCenter: parent.verticalCenter
            x: bar.expanded ? parent.width - 18 - width : (parent.width - width) / 2
        }
    }
}
