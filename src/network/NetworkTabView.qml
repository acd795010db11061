pragma ComponentBehavior: Bound

import QtQuick
import Orvane.Core
import Orvane.Ui
import Orvane.Tunnels  // the tunnels store the root hands the tab, for the tunnel cards
import Orvane.Network

// The network tab: the local and public addresses, the public tunnels, the
// host name, the speed test and the further interfaces, each address with a
// copy button. Everything comes from the model; the tab's only own state is
// which address was copied last.
Column {
    id: tab
    // The panel model. Its type lives in Orvane.Shell, a layer above this
    // view, so it is untyped here; the stores read from it are typed.
    required property var model
    readonly property NetworkStore network: model.network
    readonly property TunnelsStore tunnels: model.tunnels
    width: parent ? parent.width : 510
    spacing: 10
    bottomPadding: 4

    CopyFeedback { id: copies; clipboard: tab.model.clipboard }

    readonly property var local: NetworkTabFormat.localCard(network.networkInterfaces)
    readonly property var publicInfo: NetworkTabFormat.publicCard(network.publicIP, network.isFetchingPublicIP)
    readonly property real interfaceNameWidth: NetworkTabFormat.interfaceNameWidth(network.networkInterfaces)

    SectionHeader {
        width: tab.width
        title: "network"
    }

    Row {
        objectName: "noConnection"
        visible: !tab.local.shown
        height: 40
        spacing: 7
        SymbolIcon { symbol: "wifi.slash"; color: ThemeStore.palette.comment; anchors.verticalCenter: parent.verticalCenter }
        Text {
            text: NetworkTabFormat.noConnectionText
            color: ThemeStore.palette.dim
            font.family: Fonts.family
            font.pixelSize: 12
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    NetworkTabIpCard {
        objectName: "localCard"
        visible: tab.local.shown
        width: tab.width
        label: tab.local.label
        value: tab.local.value
        colorName: tab.local.color
        symbol: tab.local.symbol
        feedback: copies
    }

    NetworkTabIpCard {
        objectName: "publicCard"
        visible: tab.publicInfo.hasAddress
        width: tab.width
        label: tab.publicInfo.label
        value: tab.publicInfo.value
        colorName: tab.publicInfo.color
        symbol: tab.publicInfo.symbol
        feedback: copies
    }

    // In place of the public card while there is no address.
    Item {
        objectName: "publicPending"
        visible: !tab.publicInfo.hasAddress
        width: tab.width
        height: pendingRow.implicitHeight + 24
        NetworkTabCard { anchors.fill: parent; tint: ThemeStore.palette.purple; fillOpacity: 0.05; borderOpacity: 0 }
        Row {
            id: pendingRow
            x: 12
            y: 12
            spacing: 8
            SymbolIcon { symbol: "globe"; size: 10; color: ThemeStore.palette.purple; anchors.verticalCenter: parent.verticalCenter }
            Spinner {
                objectName: "publicSpinner"
                visible: tab.publicInfo.fetching
                size: 10
                color: ThemeStore.palette.dim
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: tab.publicInfo.text
                color: ThemeStore.palette.comment
                font.family: Fonts.mono
                font.pointSize: Fonts.points(10.5)
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    SectionHeader {
        visible: tunnels.count > 0
        width: tab.width
        title: "public tunnels"
    }
    Repeater {
        id: tunnels
        model: tab.tunnels.tunnelList
        TunnelCard {
            objectName: "tunnelCard"
            width: tab.width
            tunnels: tab.tunnels
            feedback: copies
        }
    }

    // The host name.
    Row {
        objectName: "hostRow"
        x: 4
        width: tab.width - 8
        spacing: 8
        SymbolIcon { symbol: "desktopcomputer"; size: 11; color: ThemeStore.palette.cyan; anchors.verticalCenter: parent.verticalCenter }
        Text {
            width: 48
            text: "host"
            color: ThemeStore.palette.comment
            font.family: Fonts.mono
            font.pointSize: Fonts.points(10.5)
            font.weight: Font.Medium
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "hostName"
            width: Math.min(implicitWidth, parent.width - x)
            text: tab.network.hostname
            elide: Text.ElideMiddle
            maximumLineCount: 1
            color: ThemeStore.palette.fg
            font.family: Fonts.mono
            font.pixelSize: 11
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    NetworkTabSpeedSection {
        width: tab.width
        network: tab.network
    }

    SectionHeader {
        visible: tab.network.otherInterfaces.count > 0
        width: tab.width
        title: "interfaces"
    }
    Repeater {
        model: tab.network.otherInterfaces
        Item {
            id: interfaceRow
            required property string name
            required property string ip
            objectName: "interfaceRow"
            x: 4
            width: tab.width - 8
            height: Math.max(interfaceLabel.implicitHeight, interfaceCopy.implicitHeight)
            Row {
                id: interfaceLabel
                spacing: 8
                anchors.verticalCenter: parent.verticalCenter
                SymbolIcon { symbol: "point.3.connected.trianglepath.dotted"; size: 10; color: ThemeStore.palette.comment; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    objectName: "interfaceName"
                    width: tab.interfaceNameWidth
                    text: interfaceRow.name
                    elide: Text.ElideRight
                    color: ThemeStore.palette.dim
                    font.family: Fonts.mono
                    font.pointSize: Fonts.points(10.5)
                    font.weight: Font.Medium
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    text: interfaceRow.ip
                    color: ThemeStore.palette.dim
                    font.family: Fonts.mono
                    font.pointSize: Fonts.points(10.5)
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            NetworkTabCopyButton {
                id: interfaceCopy
                value: interfaceRow.ip
                feedback: copies
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
