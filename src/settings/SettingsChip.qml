import QtQuick
import Orvane.Core
import Orvane.Ui
import Orvane.Settings

// A choice: bold black on the accent when selected, dim on a faint fill
// otherwise. A click applies its value at once.
Rectangle {
    id: chip
    property string text
    property bool selected
    signal clicked()
    readonly property var colors: SettingsFormat.chip(ThemeStore.palette, selected)

    implicitWidth: label.implicitWidth + 22
    implicitHeight: label.implicitHeight + 12
    radius: 6
    color: chip.colors.fill
    scale: hover.hovered ? 1.03 : 1.0
    Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }

    Text {
        id: label
        anchors.centerIn: parent
        text: chip.text
        color: chip.colors.text
        font.family: Fonts.mono
        font.pointSize: Fonts.points(10)
        font.bold: chip.selected
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: chip.clicked() }
}
