pragma ComponentBehavior: Bound

import QtQuick
import Orvane.Core

// A small indeterminate spinner: eight spokes fading round the circle, turning
// while it is shown (and still when hidden, so a collapsed panel costs nothing).
Item {
    id: spinner
    property color color: ThemeStore.palette.dim
    property real size: 12
    width: size
    height: size

    Item {
        id: wheel
        anchors.fill: parent
        Repeater {
            model: 8
            Rectangle {
                id: spoke
                required property int index
                x: (spinner.size - width) / 2
                width: Math.max(1.5, spinner.size * 0.14)
                height: spinner.size * 0.3
                radius: width / 2
                color: spinner.color
                opacity: 1 - index * 0.1
                transform: Rotation { origin.x: spoke.width / 2; origin.y: spinner.size / 2; angle: -45 * spoke.index }
            }
        }
        NumberAnimation on rotation {
            from: 0
            to: 360
            duration: 800
            loops: Animation.Infinite
            running: spinner.visible
            easing.type: Easing.Linear
        }
    }
}
