pragma ComponentBehavior: Bound

import QtQuick
import Orvane.Core
import Orvane.Ui
import Orvane.Ssh

// The SSH tab: the configured hosts, a filter from five hosts on, a click to
// connect in the terminal, and the configuration file in the editor.
Column {
    id: tab
    // The panel model. Its type lives in Orvane.Shell, a layer above this
    // view, so it is untyped here; the stores read from it are typed.
    required property var model
    readonly property SSHStore ssh: model.ssh
    width: parent ? parent.width : 510
    spacing: 8
    bottomPadding: 4

    SectionHeader {
        width: tab.width
        title: "ssh hosts"
        HoverPill {
            objectName: "configButton"
            tooltip: SSHTabFormat.configTooltip
            onClicked: tab.ssh.openConfig()
            Row {
                spacing: 3
                SymbolIcon { symbol: "square.and.pencil"; size: 9; bold: true; color: ThemeStore.palette.dim; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: "config"
                    color: ThemeStore.palette.dim
                    font.family: Fonts.family
                    font.pointSize: Fonts.points(10)
                    font.weight: Font.Medium
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }

    Row {
        objectName: "emptyState"
        visible: tab.ssh.hostCount === 0
        height: 40
        spacing: 7
        SymbolIcon { symbol: "network.slash"; color: ThemeStore.palette.comment; size: 12; anchors.verticalCenter: parent.verticalCenter }
        Text {
            text: SSHTabFormat.emptyText
            color: ThemeStore.palette.dim
            font.family: Fonts.family
            font.pointSize: Fonts.points(11)
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    SearchField {
        objectName: "filter"
        visible: tab.ssh.hostCount > 0 && tab.ssh.searchVisible
        width: tab.width
        placeholder: "filter hosts…"
        text: tab.ssh.sshFilter
        onTextChanged: tab.ssh.setSshFilter(text)
    }

    CappedScroll {
        objectName: "hostList"
        visible: tab.ssh.hostCount > 0 && hosts.count > 0
        width: tab.width
        maxHeight: 306
        Column {
            width: parent ? parent.width : 0
            spacing: 2
            Repeater {
                id: hosts
                model: tab.ssh.rows
                delegate: SSHRow {
                    id: hostRow
                    width: tab.width
                    onActivated: tab.ssh.connectTo(hostRow.alias)
                }
            }
        }
    }

    Text {
        objectName: "noMatch"
        visible: tab.ssh.hostCount > 0 && hosts.count === 0
        height: 32
        verticalAlignment: Text.AlignVCenter
        text: SSHTabFormat.noMatchText(tab.ssh.sshFilter)
        color: ThemeStore.palette.dim
        font.family: Fonts.family
        font.pointSize: Fonts.points(11)
    }
}
