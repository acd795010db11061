import QtQuick
import Orvane.Core
import Orvane.Ui

// One host: the alias and its user@host, "connect" on the right; the whole
// row is the button.
Item {
    id: row
    required property string alias
    required property string target
    required property string tooltip
    signal activated()

    readonly property color tint: hover.hovered ? ThemeStore.palette.green : ThemeStore.palette.comment
    objectName: "host:" + alias
    height: 42

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: "white"
        opacity: hover.hovered ? 0.08 : 0
    }
    SymbolIcon {
        id: icon
        x: 12
        width: 18
        anchors.verticalCenter: parent.verticalCenter
        symbol: "terminal"
        size: 12
        bold: true
        color: row.tint
    }
    Column {
        anchors.left: icon.right
        anchors.leftMargin: 9
        anchors.right: action.left
        anchors.rightMargin: 9
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1
        Text {
            width: parent.width
            elide: Text.ElideRight
            text: row.alias
            color: ThemeStore.palette.fg
            font.family: Fonts.family
            font.pointSize: Fonts.points(12.5)
            font.weight: Font.DemiBold
        }
        Text {
            visible: row.target.length > 0
            width: parent.width
            elide: Text.ElideRight
            text: row.target
            color: ThemeStore.palette.comment
            font.family: Fonts.family
            font.pointSize: Fonts.points(9.5)
        }
    }
    Row {
        id: action
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        opacity: hover.hovered ? 1 : 0.5
        Text {
            text: "connect"
            color: row.tint
            font.family: Fonts.family
            font.pointSize: Fonts.points(9.5)
            font.weight: Font.Medium
            anchors.verticalCenter: parent.verticalCenter
        }
        SymbolIcon { symbol: "arrow.right"; size: 9; bold: true; color: row.tint; anchors.verticalCenter: parent.verticalCenter }
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: row.activated() }
    ToolTipText { text: row.tooltip; shown: hover.hovered }
}
