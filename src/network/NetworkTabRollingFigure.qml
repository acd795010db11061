pragma ComponentBehavior: Bound

import QtQuick
import Orvane.Ui

// A figure whose changed digits roll into place: every character has a slot
// of its own, and a slot whose character changed slides its new one up from
// below, so a rate that creeps from 93 to 94 moves only its last digit. The
// roll is short enough to settle between two values of a running test
// (at least 80 ms apart).
Row {
    id: figure
    property string text
    property color color
    property real pixelSize: 16

    Repeater {
        model: figure.text.length
        Item {
            id: slot
            required property int index
            width: glyph.implicitWidth
            height: glyph.implicitHeight
            clip: true

            Text {
                id: glyph
                text: figure.text.charAt(slot.index)
                color: figure.color
                font.family: Fonts.mono
                font.pixelSize: figure.pixelSize
                font.bold: true
                onTextChanged: roll.restart()
                ParallelAnimation {
                    id: roll
                    NumberAnimation { target: glyph; property: "y"; from: glyph.implicitHeight * 0.5; to: 0; duration: 120; easing.type: Easing.OutCubic }
                    NumberAnimation { target: glyph; property: "opacity"; from: 0.5; to: 1; duration: 120; easing.type: Easing.OutCubic }
                }
            }
        }
    }
}
