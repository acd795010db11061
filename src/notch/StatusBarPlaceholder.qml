import QtQuick
import Orvane

// Stand-in for the status bar until its ears are built: the dev-server count
// as the left ear, the camera gap, and an empty right ear.
Row {
    id: bar
    required property NotchViewModel model
    required property real notchWidth
    required property real notchHeight
    required property bool expanded

    readonly property real earWidth: NotchLayout.earWidth(expanded, notchWidth)

    Item {
        width: bar.earWidth
        height: bar.notchHeight
        Text {
            objectName: "leftEar"
            anchors.centerIn: parent
            text: "❯ " + bar.model.serverCount
            color: ThemeStore.palette.fg
            font.pixelSize: 13
            font.bold: true
        }
    }
    Item { width: bar.notchWidth; height: bar.notchHeight }
    Item { width: bar.earWidth; height: bar.notchHeight }
}
