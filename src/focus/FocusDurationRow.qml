pragma ComponentBehavior: Bound

import QtQuick
import Orvane.Core
import Orvane.Ui
import Orvane.Focus

// "work" or "break" and one pill per preset length.
Row {
    id: row
    required property string label
    required property list<int> presets
    required property int chosen
    signal picked(int minutes)
    spacing: 6

    Text {
        width: 42
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        color: ThemeStore.palette.dim
        font.family: Fonts.family
        font.pixelSize: 10
        font.weight: Font.Medium
    }
    Repeater {
        model: row.presets
        FocusPresetPill {
            required property int modelData
            objectName: row.label + "Preset" + modelData
            minutes: modelData
            chosen: row.chosen
            onPicked: row.picked(modelData)
        }
    }
}
