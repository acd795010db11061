pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Orvane.Core
import Orvane.Ui
import Orvane.Settings

// The settings page: the themes across the top, then two columns of
// sections. Every control applies its change at once.
Rectangle {
    id: view
    required property SettingsViewModel page
    readonly property real columnWidth: (width - 44 - 28) / 2

    width: 700
    height: 580
    color: "#0E0E14"

    Flickable {
        id: scroller
        objectName: "settingsPage"
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.height + 44
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }

        Column {
            id: content
            x: 22
            y: 22
            width: view.width - 44
            spacing: 18

            Text {
                text: "Orvane · settings"
                color: ThemeStore.palette.fg
                font.family: Fonts.mono
                font.pointSize: Fonts.points(15)
                font.bold: true
            }

            SettingsSection {
                width: content.width
                title: "// THEME"
                Grid {
                    id: themeGrid
                    columns: 3
                    spacing: 10
                    Repeater {
                        model: SettingsFormat.themes()
                        Rectangle {
                            id: card
                            required property var modelData
                            readonly property bool current: ThemeStore.theme === card.modelData.theme
                            readonly property var border_: SettingsFormat.themeCard(ThemeStore.palette, current)
                            objectName: "themeCard_" + modelData.theme
                            width: (content.width - 20) / 3
                            height: cardColumn.implicitHeight + 24
                            radius: 10
                            color: Qt.rgba(1, 1, 1, cardHover.hovered ? 0.06 : 0.03)
                            border.color: card.border_.color
                            border.width: card.border_.width
                            Column {
                                id: cardColumn
                                x: 12
                                y: 12
                                spacing: 8
                                Row {
                                    spacing: 5
                                    Repeater {
                                        model: card.modelData.swatches
                                        Rectangle {
                                            required property color modelData
                                            width: 12
                                            height: 12
                                            radius: 6
                                            color: modelData
                                        }
                                    }
                                }
                                Text {
                                    text: card.modelData.label
                                    color: ThemeStore.palette.fg
                                    font.family: Fonts.mono
                                    font.pointSize: Fonts.points(11)
                                    font.bold: card.current
                                }
                            }
                            HoverHandler { id: cardHover; cursorShape: Qt.PointingHandCursor }
                            TapHandler { onTapped: ThemeStore.theme = card.modelData.theme }
                        }
                    }
                }
            }

            Row {
                spacing: 28

                // Left column: compact notch, display, side indicators, tabs, keep awake.
                Column {
                    width: view.columnWidth
                    spacing: 16

                    SettingsSection {
                        width: parent.width
                        title: "// COMPACT NOTCH"
                        explanation: "What to show when idle, beside the camera."
                        ChoiceChips { setting: "compactMode"; current: SettingsStore.compactMode; onChosen: (v) => SettingsStore.compactMode = v }
                    }
                    SettingsSection {
                        width: parent.width
                        title: "// DISPLAY"
                        explanation: "Where to show the notch with several monitors."
                        ChoiceChips { setting: "displayMode"; current: SettingsStore.displayMode; onChosen: (v) => SettingsStore.displayMode = v }
                    }
                    SettingsSection {
                        width: parent.width
                        title: "// SIDE INDICATORS"
                        explanation: "The little badge for focus, keep-awake and alerts, beside the notch."
                        ChoiceChips { setting: "secondEarStyle"; current: SettingsStore.secondEarStyle; onChosen: (v) => SettingsStore.secondEarStyle = v }
                        ChoiceChips { setting: "secondEarSide"; current: SettingsStore.secondEarSide; onChosen: (v) => SettingsStore.secondEarSide = v }
                    }
                    SettingsSection {
                        width: parent.width
                        title: "// TABS"
                        explanation: "Drag to reorder · click the dot to show/hide."
                        ListView {
                            id: tabList
                            objectName: "tabList"
                            width: parent.width
                            height: count * 28 - 2
                            interactive: false
                            spacing: 2
                            model: view.page.tabRows
                            move: Transition { NumberAnimation { property: "y"; duration: 200; easing.type: Easing.InOutQuad } }
                            moveDisplaced: Transition { NumberAnimation { property: "y"; duration: 200; easing.type: Easing.InOutQuad } }
                            delegate: SettingsTabRow {
                                page: view.page
                                list: tabList
                            }
                        }
                    }
                    SettingsSection {
                        width: parent.width
                        title: "// KEEP AWAKE"
                        explanation: "Stop the computer from sleeping while a dev server is running."
                        Flow {
                            width: parent.width
                            spacing: 6
                            SettingsChip { objectName: "keepAwakeAutoChip"; text: "Auto"; selected: SettingsStore.keepAwakeAuto; onClicked: SettingsStore.keepAwakeAuto = true }
                            SettingsChip { objectName: "keepAwakeOffChip"; text: "Off"; selected: !SettingsStore.keepAwakeAuto; onClicked: SettingsStore.keepAwakeAuto = false }
                        }
                    }
                }

                // Right column: terminal, project folders, GitHub, startup, updates, app.
                Column {
                    width: view.columnWidth
                    spacing: 16

                    SettingsSection {
                        width: parent.width
                        title: "// TERMINAL"
                        explanation: "Where Run launches your scripts."
                        Flow {
                            width: parent.width
                            spacing: 6
                            Repeater {
                                model: view.page.terminalChoices
                                SettingsChip {
                                    required property var modelData
                                    objectName: "terminalChip_" + modelData.value
                                    text: modelData.label
                                    selected: SettingsStore.terminalApp === modelData.value
                                    onClicked: SettingsStore.terminalApp = modelData.value
                                }
                            }
                        }
                    }
                    SettingsSection {
                        width: parent.width
                        title: "// PROJECT FOLDERS"
                        explanation: "Scanned for git status and package.json scripts (+ running dev servers)."
                        Text {
                            visible: view.page.folderRows.count === 0
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: "None — only repos with a running server are shown."
                            color: ThemeStore.palette.dim
                            font.family: Fonts.mono
                            font.pointSize: Fonts.points(10)
                        }
                        Repeater {
                            model: view.page.folderRows
                            Item {
                                id: folderRow
                                required property string path
                                required property string shownPath
                                width: parent ? parent.width : 0
                                height: 20
                                SymbolIcon { id: folderIcon; symbol: "folder"; size: 10; color: ThemeStore.palette.blue; anchors.verticalCenter: parent.verticalCenter }
                                Text {
                                    anchors.left: folderIcon.right
                                    anchors.leftMargin: 6
                                    anchors.right: removeButton.left
                                    anchors.rightMargin: 6
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: folderRow.shownPath
                                    elide: Text.ElideMiddle
                                    color: ThemeStore.palette.fg
                                    font.family: Fonts.mono
                                    font.pointSize: Fonts.points(10.5)
                                }
                                SymbolIcon {
                                    id: removeButton
                                    objectName: "removeFolder"
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    symbol: "xmark.circle.fill"
                                    size: 12
                                    color: ThemeStore.palette.red
                                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                                    TapHandler { onTapped: view.page.removeFolder(folderRow.path) }
                                }
                            }
                        }
                        SettingsButton {
                            objectName: "addFolderButton"
                            symbol: "plus"
                            text: "Add folder"
                            onClicked: folderDialog.open()
                        }
                    }
                    SettingsSection {
                        width: parent.width
                        title: "// GITHUB · CI STATUS"
                        explanation: SettingsFormat.githubExplanation(view.page.githubConnected)
                        explanationColor: ThemeStore.palette.color(SettingsFormat.githubExplanationColor(view.page.githubConnected))
                        Row {
                            width: parent.width
                            spacing: 8
                            Rectangle {
                                width: parent.width - saveButton.width - (clearButton.visible ? clearButton.width + 8 : 0) - 8
                                height: 26
                                radius: 7
                                color: Qt.rgba(1, 1, 1, 0.06)
                                TextInput {
                                    id: tokenField
                                    objectName: "tokenField"
                                    x: 9
                                    width: parent.width - 18
                                    anchors.verticalCenter: parent.verticalCenter
                                    echoMode: TextInput.Password
                                    color: ThemeStore.palette.fg
                                    font.family: Fonts.mono
                                    font.pointSize: Fonts.points(11)
                                    clip: true
                                    selectByMouse: true
                                    Text {
                                        text: "github_pat_… / ghp_…"
                                        visible: tokenField.text.length === 0
                                        color: ThemeStore.palette.comment
                                        font: tokenField.font
                                    }
                                }
                            }
                            SettingsButton {
                                id: saveButton
                                objectName: "saveTokenButton"
                                text: "Save"
                                textSize: 10
                                tint: ThemeStore.palette.accent
                                active: tokenField.text.length > 0
                                anchors.verticalCenter: parent.verticalCenter
                                onClicked: {
                                    view.page.saveToken(tokenField.text)
                                    tokenField.text = ""
                                }
                            }
                            SettingsButton {
                                id: clearButton
                                objectName: "clearTokenButton"
                                visible: view.page.githubConnected
                                text: "Clear"
                                textSize: 10
                                tint: ThemeStore.palette.dim
                                anchors.verticalCenter: parent.verticalCenter
                                onClicked: view.page.clearToken()
                            }
                        }
                    }
                    SettingsSection {
                        width: parent.width
                        title: "// STARTUP"
                        explanation: "Launch Orvane automatically when you log in."
                        Flow {
                            width: parent.width
                            spacing: 6
                            SettingsChip { objectName: "loginChip"; text: "Launch at login"; selected: view.page.loginEnabled; onClicked: view.page.chooseLogin(true) }
                            SettingsChip { objectName: "loginOffChip"; text: "Off"; selected: !view.page.loginEnabled; onClicked: view.page.chooseLogin(false) }
                        }
                    }
                    SettingsSection {
                        width: parent.width
                        title: "// UPDATES"
                        explanation: "Orvane updates itself in the background."
                        Flow {
                            width: parent.width
                            spacing: 6
                            SettingsChip {
                                objectName: "autoCheckChip"
                                text: view.page.updates.autoCheckLabel
                                selected: view.page.updates.autoCheck
                                onClicked: view.page.updates.toggleAutoCheck()
                            }
                            SettingsButton {
                                objectName: "checkNowButton"
                                symbol: "arrow.triangle.2.circlepath"
                                text: "Check now"
                                active: !view.page.updates.isChecking
                                onClicked: view.page.updates.checkNow()
                            }
                        }
                        Flow {
                            width: parent.width
                            spacing: 4
                            visible: view.page.updates.statusText.length > 0
                            Text {
                                objectName: "updateStatus"
                                text: view.page.updates.statusText
                                color: ThemeStore.palette.color(view.page.updates.statusColor)
                                font.family: Fonts.mono
                                font.pointSize: Fonts.points(10.5)
                            }
                            Text {
                                objectName: "downloadButton"
                                visible: view.page.updates.showsDownload
                                text: "Download"
                                color: ThemeStore.palette.accent
                                font.family: Fonts.mono
                                font.pointSize: Fonts.points(10.5)
                                font.underline: true
                                HoverHandler { cursorShape: Qt.PointingHandCursor }
                                TapHandler { onTapped: view.page.updates.download() }
                            }
                        }
                    }
                    SettingsSection {
                        width: parent.width
                        title: "// APP"
                        explanation: "Orvane has no taskbar entry — quit from here."
                        SettingsButton {
                            objectName: "quitButton"
                            symbol: "power"
                            text: "Quit Orvane"
                            textSize: 11
                            tint: ThemeStore.palette.red
                            onClicked: view.page.quit()
                        }
                    }
                }
            }
        }
    }

    FolderDialog {
        id: folderDialog
        objectName: "folderDialog"
        title: "Add folder"
        acceptLabel: "Add"
        // Found once the page is in its window (it is not yet when the dialog is made).
        parentWindow: view.Window.window
        // Qt Quick's own chooser on every desktop (Qt 6.4's type files do
        // not describe the options' type, hence the lint exception).
        // qmllint disable
        options: FolderDialog.DontUseNativeDialog
        // qmllint enable
        currentFolder: view.page.homeUrl
        onAccepted: view.page.addFolder(selectedFolder)
    }

    // A row of chips, one per case of a choice setting.
    component ChoiceChips: Flow {
        id: chips
        property string setting
        property string current
        signal chosen(string value)
        width: parent ? parent.width : 0
        spacing: 6
        Repeater {
            model: SettingsFormat.choices(chips.setting)
            SettingsChip {
                required property var modelData
                objectName: chips.setting + "Chip_" + modelData.value
                text: modelData.label
                selected: chips.current === modelData.value
                onClicked: chips.chosen(modelData.value)
            }
        }
    }
}
