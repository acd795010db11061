import QtQuick
import Orvane.Ui

// A figure whose new value slides in from below while the old one slides out.
Item {
    id: rolling
    property string text
    property color color
    property real pixelSize: 13
    implicitWidth: current.implicitWidth
    implicitHeight: current.implicitHeight
    clip: true

    Text {
        id: current
        text: rolling.text
        color: rolling.color
        font.family: Fonts.family
        font.pixelSize: rolling.pixelSize
        font.bold: true
        onTextChanged: roll.restart()
        NumberAnimation on y { id: roll; from: current.implicitHeight * 0.6; to: 0; duration: 180; easing.type: Easing.OutCubic; running: false }
    }
}
