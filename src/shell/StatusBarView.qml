import QtQuick
import Orvane.Shell

// The top row of the island: left ear, the camera gap, right ear. It spans the
// island's animated width, so the ears and their content move with the
// outline's spring: centred in 100-wide ears collapsed, at the panel's edges
// with their labels expanded.
Row {
    id: bar
    // The window's one status model, made by the root view.
    required property StatusBarModel status
    required property real notchWidth
    required property real notchHeight
    required property bool expanded
    // The island's width at this frame.
    property real islandWidth: NotchLayout.islandSize(expanded, notchWidth, notchHeight).width
    property real panelWidth: NotchLayout.panelWidth
    // Points of each ear's outer side under the side badge (0 when none shows).
    property real leftCovered: 0
    property real rightCovered: 0

    readonly property real earWidth: Math.max(0, (islandWidth - notchWidth) / 2)
    readonly property real progress: NotchLayout.expandProgress(islandWidth, notchWidth, panelWidth)

    Item {
        width: bar.earWidth
        height: bar.notchHeight
        EarSlotView {
            objectName: "leftEar"
            slot: bar.status.leftSlot
            leftEar: true
            earWidth: bar.earWidth
            progress: bar.progress
            covered: bar.leftCovered
            height: parent.height
        }
    }
    Item { width: bar.notchWidth; height: bar.notchHeight }
    Item {
        width: bar.earWidth
        height: bar.notchHeight
        EarSlotView {
            objectName: "rightEar"
            slot: bar.status.rightSlot
            leftEar: false
            earWidth: bar.earWidth
            progress: bar.progress
            covered: bar.rightCovered
            height: parent.height
        }
    }
}
