pragma ComponentBehavior: Bound

import QtQuick
import Orvane.Core
import Orvane.Ui
import Orvane.Git

// The git tab: a header, the filter field from five repositories on, then
// one row per repository in a capped scroll, or an empty line.
Column {
    id: tab
    // The panel model. Its type lives in Orvane.Shell, a layer above this
    // view, so it is untyped here; the stores read from it are typed.
    required property var model
    readonly property GitStore git: model.git
    spacing: 8
    padding: 4
    width: parent ? parent.width : 510

    SectionHeader {
        width: tab.width - 8
        title: "repositories"
    }

    Row {
        objectName: "emptyState"
        visible: tab.git.repoCount === 0
        height: 40
        spacing: 7
        SymbolIcon { symbol: "tray"; color: ThemeStore.palette.comment; size: 12; anchors.verticalCenter: parent.verticalCenter }
        Text {
            text: "No repos — run a server or add folders in ⚙︎"
            color: ThemeStore.palette.dim
            font.family: Fonts.family
            font.pixelSize: 11
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    SearchField {
        id: filterField
        objectName: "filterField"
        visible: tab.git.repoCount > 0 && tab.git.showsFilter
        width: tab.width - 8
        placeholder: "filter repos…"
        text: tab.git.gitFilter
        onTextChanged: tab.git.setGitFilter(text)
    }

    Text {
        objectName: "noMatch"
        visible: tab.git.repoCount > 0 && repeater.count === 0
        height: 32
        verticalAlignment: Text.AlignVCenter
        text: tab.git.noMatchText
        color: ThemeStore.palette.dim
        font.family: Fonts.family
        font.pixelSize: 11
    }

    CappedScroll {
        objectName: "repoList"
        visible: repeater.count > 0
        width: tab.width - 8
        maxHeight: 306
        Column {
            width: parent.width
            spacing: 2
            Repeater {
                id: repeater
                model: tab.git.rows
                delegate: GitRepoRow {
                    width: parent ? parent.width : 0
                    git: tab.git
                }
            }
        }
    }
}
