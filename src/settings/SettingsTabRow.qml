import QtQuick
import Orvane.Core
import Orvane.Ui
import Orvane.Settings

// One tab in the tabs section: drag handle, symbol, title and the dot that
// shows or hides it. Dragging the row over the others reorders at once.
Rectangle {
    id: row
    required property string tab
    required property string title
    required property string symbol
    required property string symbolColor
    required property string titleColor
    required property string dotSymbol
    required property string dotColor
    required property bool canToggle
    property SettingsViewModel page
    property ListView list

    objectName: "tabRow_" + tab
    width: list ? list.width : 0
    height: 26
    radius: 7
    color: Qt.rgba(1, 1, 1, 0.05)
    opacity: page && page.draggingTab === row.tab ? 0.4 : 1

    MouseArea {
        anchors.fill: parent
        anchors.rightMargin: 30
        preventStealing: true
        cursorShape: Qt.OpenHandCursor
        property real pressY: 0
        onPressed: (mouse) => pressY = mouse.y
        // The row under the pointer takes the dragged tab's place at once;
        // the page decides the order.
        onPositionChanged: (mouse) => {
            if (row.page.draggingTab === "" && Math.abs(mouse.y - pressY) > 3)
                row.page.beginDrag(row.tab)
            const p = mapToItem(row.list.contentItem, mouse.x, mouse.y)
            const over = row.list.itemAt(p.x, p.y) as SettingsTabRow
            if (over) row.page.dragEntered(over.tab)
        }
        onReleased: row.page.endDrag()
        onCanceled: row.page.endDrag()
    }
    Row {
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        SymbolIcon { symbol: "line.3.horizontal"; size: 10; color: ThemeStore.palette.comment; anchors.verticalCenter: parent.verticalCenter }
        SymbolIcon { width: 16; symbol: row.symbol; size: 10; color: ThemeStore.palette.color(row.symbolColor); anchors.verticalCenter: parent.verticalCenter }
        Text {
            text: row.title
            color: ThemeStore.palette.color(row.titleColor)
            font.family: Fonts.mono
            font.pointSize: Fonts.points(11)
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    SymbolIcon {
        objectName: "tabDot_" + row.tab
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        symbol: row.dotSymbol
        size: 13
        color: ThemeStore.palette.color(row.dotColor)
        opacity: row.canToggle ? 1 : 0.6
        HoverHandler { cursorShape: row.canToggle ? Qt.PointingHandCursor : Qt.ArrowCursor }
        TapHandler { onTapped: row.page.toggleTab(row.tab) }
    }
}
