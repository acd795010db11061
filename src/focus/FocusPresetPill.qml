import QtQuick
import Orvane.Core
import Orvane.Ui
import Orvane.Focus

// One length of a duration row ("50m"), highlighted when it is the chosen one.
Item {
    id: pill
    required property int minutes
    required property int chosen
    signal picked()
    readonly property var look: (ThemeStore.palette, FocusTabFormat.presetPill(minutes, chosen))

    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 10
    scale: hover.hovered ? 1.04 : 1.0
    Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: pill.look.fillColor
    }
    Text {
        id: label
        objectName: "presetLabel"
        anchors.centerIn: parent
        text: pill.look.text
        color: pill.look.textColor
        font.family: Fonts.mono
        font.pixelSize: 10
        font.bold: pill.look.selected
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: pill.picked() }
}
