pragma ComponentBehavior: Bound

import QtQuick
import Orvane.Ui

// A line of text whose digits are tabular: each digit centred in a cell of
// the widest digit's width (TabularFigures), so figures keep their place as
// they change.
Item {
    id: tabular
    property string text
    property color color
    property font font
    // The whole text for readers of the item tree, which see only its cells.
    readonly property string shownText: text
    readonly property var placed: TabularFigures.cells(text, font)
    implicitWidth: placed.width
    implicitHeight: probe.implicitHeight

    Text { id: probe; visible: false; text: "0"; font: tabular.font }
    Repeater {
        model: tabular.placed.cells
        Text {
            id: cell
            required property var modelData
            x: cell.modelData.x
            width: cell.modelData.width
            horizontalAlignment: Text.AlignHCenter
            text: cell.modelData.text
            color: tabular.color
            font: tabular.font
        }
    }
}
