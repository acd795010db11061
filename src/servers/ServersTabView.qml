pragma ComponentBehavior: Bound

import QtQuick
import Orvane.Core
import Orvane.Ui
import Orvane.Servers

// The servers tab: a header with the show-all toggle, then one row per
// listening server (scrolling from seven rows on), or an empty line.
Column {
    id: tab
    // The panel model. Its type lives in Orvane.Shell, a layer above this
    // view, so it is untyped here; the stores read from it are typed.
    required property var model
    readonly property ServersStore servers: model.servers
    property real rowHeight: 48
    property real rowSpacing: 3
    property int maxRows: 6
    spacing: 8
    width: parent ? parent.width : 510

    SectionHeader {
        width: tab.width
        title: ServerRowFormat.headerTitle(tab.servers.showAll)
        HoverPill {
            objectName: "showAllToggle"
            tooltip: ServerRowFormat.toggleTooltip(tab.servers.showAll, tab.servers.allServers.length)
            onClicked: tab.servers.toggleShowAll()
            Text {
                text: ServerRowFormat.toggleText(tab.servers.showAll)
                color: tab.servers.showAll ? ThemeStore.palette.amber : ThemeStore.palette.dim
                font.family: Fonts.mono
                font.pixelSize: 10
                font.weight: Font.Medium
            }
        }
    }

    Row {
        objectName: "emptyState"
        visible: list.count === 0
        height: 40
        spacing: 7
        SymbolIcon { symbol: "moon.zzz.fill"; color: ThemeStore.palette.comment; size: 12; anchors.verticalCenter: parent.verticalCenter }
        Text {
            text: ServerRowFormat.emptyText(tab.servers.showAll)
            color: ThemeStore.palette.dim
            font.family: Fonts.family
            font.pixelSize: 12
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Item {
        visible: list.count > 0
        width: tab.width
        height: list.scrolls ? ServerRowFormat.listHeight(list.count) : list.contentHeight

        ListView {
            id: list
            objectName: "serverList"
            readonly property bool scrolls: ServerRowFormat.listScrolls(count)
            anchors.fill: parent
            model: tab.servers.rows
            spacing: tab.rowSpacing
            interactive: scrolls
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            delegate: ServerRow {
                width: list.width
                root: tab.model
            }
            add: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200 } }
            remove: Transition {
                ParallelAnimation {
                    NumberAnimation { property: "opacity"; to: 0; duration: 200 }
                    NumberAnimation { property: "x"; to: list.width * 0.3; duration: 200; easing.type: Easing.InCubic }
                    NumberAnimation { property: "scale"; to: 0.88; duration: 200 }
                }
            }
            displaced: Transition { NumberAnimation { property: "y"; duration: 200; easing.type: Easing.OutCubic } }
        }
        Rectangle {
            visible: list.scrolls
            anchors.right: parent.right
            width: 3
            radius: 1.5
            color: Qt.rgba(1, 1, 1, 0.3)
            height: Math.max(20, list.height * list.visibleArea.heightRatio)
            y: list.visibleArea.yPosition * list.height
        }
        Rectangle {
            visible: list.scrolls
            anchors.bottom: parent.bottom
            width: parent.width
            height: 24
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0) }
                GradientStop { position: 1; color: "black" }
            }
        }
    }
}
