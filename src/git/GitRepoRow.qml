pragma ComponentBehavior: Bound

import QtQuick
import Orvane.Core
import Orvane.Ui
import Orvane.Git

// One repository: status dot, name, branch with its CI badge, the status
// line, the last commit's age and the three quick actions; a click unfolds
// the CI, commit and sync lines. Every text and colour is a role of the
// store's rows.
Item {
    id: row
    objectName: "gitRepoRow"
    required property GitStore git
    required property string path
    required property string name
    required property string parentPrefix
    required property string branch
    required property string dotColor
    required property real dotOpacity
    required property string lastCommit
    required property bool hasBadge
    required property string badgeSymbol
    required property string badgeColor
    required property var statusItems
    required property string ciHeadline
    required property string ciUrl
    required property string failedStep
    required property string ciHint
    required property string commitText
    required property string syncText

    property bool showDetail: false

    implicitHeight: 44 + (showDetail ? detail.implicitHeight + 8 : 0)
    height: implicitHeight
    Behavior on height { NumberAnimation { duration: Motion.springDuration / 2; easing.type: Easing.OutCubic } }
    clip: true

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: ThemeStore.palette.fg
        opacity: hover.hovered || row.showDetail ? 0.08 : 0
        Behavior on opacity { NumberAnimation { duration: 120 } }
    }
    HoverHandler { id: hover }

    Item {
        id: mainLine
        objectName: "mainLine"
        x: 10
        width: parent.width - 28 - actions.width
        height: 44

        TapHandler { onTapped: row.showDetail = !row.showDetail }

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 9
            Rectangle {
                objectName: "statusDot"
                width: 6
                height: 6
                radius: 3
                color: ThemeStore.palette.color(row.dotColor)
                opacity: row.dotOpacity
                anchors.verticalCenter: parent.verticalCenter
            }
            Column {
                spacing: 2
                Row {
                    Text {
                        visible: row.parentPrefix.length > 0
                        text: row.parentPrefix
                        color: ThemeStore.palette.comment
                        font.family: Fonts.family
                        font.pointSize: Fonts.points(11.5)
                    }
                    Text {
                        objectName: "repoName-" + row.name
                        text: row.name
                        color: ThemeStore.palette.fg
                        font.family: Fonts.family
                        font.pointSize: Fonts.points(12.5)
                        font.weight: Font.DemiBold
                    }
                }
                Row {
                    spacing: 4
                    SymbolIcon { symbol: "arrow.triangle.branch"; size: 9; color: ThemeStore.palette.comment; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        objectName: "branchText"
                        text: row.branch
                        color: ThemeStore.palette.blue
                        font.family: Fonts.family
                        font.pointSize: Fonts.points(10.5)
                        elide: Text.ElideMiddle
                        width: Math.min(implicitWidth, 180)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    SymbolIcon {
                        objectName: "ciBadge"
                        visible: row.hasBadge
                        symbol: row.badgeSymbol
                        size: 10
                        bold: true
                        color: ThemeStore.palette.color(row.badgeColor)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                Row {
                    spacing: 8
                    Repeater {
                        model: row.statusItems
                        delegate: Row {
                            id: item
                            required property var modelData
                            spacing: 3
                            SymbolIcon {
                                symbol: item.modelData.symbol
                                size: 7.5
                                color: ThemeStore.palette.color(item.modelData.color)
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Text {
                                text: item.modelData.text
                                color: ThemeStore.palette.color(item.modelData.color)
                                font.family: Fonts.family
                                font.pointSize: Fonts.points(9.5)
                            }
                        }
                    }
                }
            }
        }

        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Text {
                visible: row.lastCommit.length > 0
                text: row.lastCommit
                color: ThemeStore.palette.comment
                font.family: Fonts.mono
                font.pointSize: Fonts.points(9.5)
                anchors.verticalCenter: parent.verticalCenter
            }
            SymbolIcon {
                symbol: "chevron.right"
                size: 8
                bold: true
                color: ThemeStore.palette.comment
                rotation: row.showDetail ? 90 : 0
                Behavior on rotation { NumberAnimation { duration: 160 } }
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    // The quick actions sit beside the row's button, not on it: a click on
    // one never folds or unfolds the row.
    Row {
        id: actions
        x: row.width - 10 - width
        y: (44 - height) / 2
        spacing: 4
        opacity: hover.hovered ? 1.0 : 0.35
        IconActionButton {
            objectName: "editorButton"
            symbol: "chevron.left.forwardslash.chevron.right"
            tint: ThemeStore.palette.blue
            help: "Open in editor"
            onClicked: row.git.openInEditor(row.path)
        }
        IconActionButton {
            objectName: "terminalButton"
            symbol: "terminal"
            tint: ThemeStore.palette.green
            help: "Open in terminal"
            onClicked: row.git.openInTerminal(row.path)
        }
        IconActionButton {
            objectName: "folderButton"
            symbol: "folder"
            tint: ThemeStore.palette.cyan
            help: "Reveal in file manager"
            onClicked: row.git.revealInFileManager(row.path)
        }
    }

    Column {
        id: detail
        objectName: "detail"
        visible: row.showDetail
        opacity: row.showDetail ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
        x: 25
        y: 44
        width: row.width - 35
        spacing: 4

        Row {
            objectName: "ciLine"
            visible: row.hasBadge
            width: parent.width
            spacing: 6
            SymbolIcon {
                symbol: row.badgeSymbol
                size: 10
                bold: true
                color: ThemeStore.palette.color(row.badgeColor)
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "ciHeadline"
                text: row.ciHeadline
                color: ThemeStore.palette.fg
                font.family: Fonts.family
                font.pointSize: Fonts.points(11)
                font.weight: Font.Medium
                elide: Text.ElideRight
                width: Math.min(implicitWidth, parent.width - 90)
                anchors.verticalCenter: parent.verticalCenter
            }
            HoverPill {
                objectName: "runButton"
                onClicked: row.git.openCI(row.ciUrl)
                anchors.verticalCenter: parent.verticalCenter
                Row {
                    spacing: 3
                    Text { text: "run"; color: ThemeStore.palette.blue; font.family: Fonts.family; font.pixelSize: 10 }
                    SymbolIcon { symbol: "arrow.up.right"; size: 8; color: ThemeStore.palette.blue; anchors.verticalCenter: parent.verticalCenter }
                }
            }
        }
        GitDetailLine { key: "failed"; value: row.failedStep; tint: ThemeStore.palette.red; visible: row.hasBadge && value.length > 0 }
        GitDetailLine { key: "ci"; value: row.ciHint; tint: ThemeStore.palette.comment; visible: value.length > 0 }
        GitDetailLine { key: "commit"; value: row.commitText; tint: ThemeStore.palette.dim; visible: value.length > 0 }
        GitDetailLine { key: "sync"; value: row.syncText; tint: ThemeStore.palette.dim }
    }
}
