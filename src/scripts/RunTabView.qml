pragma ComponentBehavior: Bound

import QtQuick
import Orvane.Core
import Orvane.Ui
import Orvane.Scripts

// The run tab: the projects of the project folders as cards of script chips,
// a filter from five projects on, and the empty states.
Column {
    id: tab
    // The panel model. Its type lives in Orvane.Shell, a layer above this
    // view, so it is untyped here; the stores read from it are typed.
    required property var model
    readonly property ScriptsStore scripts: model.scripts
    width: parent ? parent.width : 510
    spacing: 8
    bottomPadding: 4

    SectionHeader {
        width: tab.width
        title: "scripts"
    }

    Row {
        objectName: "emptyState"
        visible: tab.scripts.projectCount === 0
        height: 40
        spacing: 7
        SymbolIcon { symbol: "square.stack.3d.up.slash"; color: ThemeStore.palette.comment; size: 12; anchors.verticalCenter: parent.verticalCenter }
        Text {
            text: RunTabFormat.emptyText
            color: ThemeStore.palette.dim
            font.family: Fonts.family
            font.pointSize: Fonts.points(11)
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    SearchField {
        objectName: "filter"
        visible: tab.scripts.projectCount > 0 && tab.scripts.searchVisible
        width: tab.width
        placeholder: "filter projects…"
        text: tab.scripts.runFilter
        onTextChanged: tab.scripts.setRunFilter(text)
    }

    CappedScroll {
        objectName: "projectList"
        visible: tab.scripts.projectCount > 0 && cards.count > 0
        width: tab.width
        maxHeight: 306
        Column {
            width: parent ? parent.width : 0
            spacing: 6
            Repeater {
                id: cards
                model: tab.scripts.rows
                delegate: ProjectScriptsRow {
                    id: cardRow
                    width: tab.width
                    onRun: name => tab.scripts.runScript(cardRow.path, name)
                }
            }
        }
    }

    Text {
        objectName: "noMatch"
        visible: tab.scripts.projectCount > 0 && cards.count === 0
        height: 32
        verticalAlignment: Text.AlignVCenter
        text: RunTabFormat.noMatchText(tab.scripts.runFilter)
        color: ThemeStore.palette.dim
        font.family: Fonts.family
        font.pointSize: Fonts.points(11)
    }
}
