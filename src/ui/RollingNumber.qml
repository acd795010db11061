import QtQuick
import Orvane.Ui

// A figure whose new value slides in from below while the old one slides out;
// its digits are tabular, so the figure keeps its width from 11 to 88.
Item {
    id: rolling
    property string text
    property color color
    property real pixelSize: 13
    implicitWidth: current.implicitWidth
    implicitHeight: current.implicitHeight
    clip: true

    TabularText {
        id: current
        objectName: "rollingFigure"
        text: rolling.text
        color: rolling.color
        font.family: Fonts.family
        font.pixelSize: rolling.pixelSize
        font.bold: true
        onTextChanged: roll.restart()
        NumberAnimation on y { id: roll; from: current.implicitHeight * 0.6; to: 0; duration: 180; easing.type: Easing.OutCubic; running: false }
    }
}
