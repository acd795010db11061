pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvane.Core
import Orvane.Ui
import Orvane.Tunnels  // the tunnels store the root hands the row (a tunnel for its port)
import Orvane.Servers

// One listening server: port, kind, folder and live figures on the main line;
// a click unfolds the process details, the CPU graph and a QR code. Every
// text, colour and flag is a role of the servers store's rows.
Item {
    id: row
    objectName: "serverRow"
    // The panel model. Its type lives in Orvane.Shell, a layer above this
    // view, so it is untyped here; the stores read from it are typed.
    required property var root
    required property var server
    required property int pid
    required property int port
    required property string portText
    required property string kindLabel
    required property string tint
    required property string logoPath
    required property string symbol
    required property bool conflicting
    required property string folder
    required property string uptime
    required property string cpuText
    required property string cpuColor
    required property string memText
    required property string memColor
    required property string graphColor
    required property string detailText
    required property bool lanChip
    required property string lanTooltip
    required property string processLine
    required property string addressLine
    required property string cwd
    required property bool isWeb
    required property string openTooltip
    required property string killTooltip
    required property string tunnelURL
    required property bool launching
    required property bool tunnelChip
    required property bool tunnelShown
    required property var tunnelButton
    required property var copiedTunnelButton
    required property string qrUrl
    required property string qrCaption
    required property bool installLink
    required property var cpuSamples
    readonly property ServersStore servers: root.servers
    readonly property TunnelsStore tunnels: root.tunnels

    property bool showDetail: false
    property bool copiedURL: false
    property bool justCopiedTunnel: false
    readonly property var tunnelLook: justCopiedTunnel ? copiedTunnelButton : tunnelButton

    // A tunnel that just came up shows a checkmark for 1.6 s.
    onTunnelURLChanged: {
        if (tunnelURL.length === 0) return
        justCopiedTunnel = true
        copiedTunnelTimer.restart()
    }
    Timer { id: copiedTunnelTimer; interval: 1600; onTriggered: row.justCopiedTunnel = false }

    implicitHeight: 48 + (showDetail ? detail.implicitHeight + 14 : 0)
    height: implicitHeight
    Behavior on height { NumberAnimation { duration: Motion.springDuration / 2; easing.type: Easing.OutCubic } }
    clip: true

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: "white"
        opacity: hover.hovered || row.showDetail ? 0.08 : 0
        Behavior on opacity { NumberAnimation { duration: 120 } }
    }
    HoverHandler { id: hover }
    ToolTipText { text: row.showDetail ? "" : row.detailText; shown: hover.hovered }

    Item {
        id: mainLine
        objectName: "mainLine"
        x: 12
        width: parent.width - 24
        height: 48

        TapHandler { onTapped: row.showDetail = !row.showDetail }

        Row {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            spacing: 9
            Item {
                width: 20
                height: 20
                anchors.verticalCenter: parent.verticalCenter
                BrandIcon {
                    visible: row.logoPath.length > 0
                    d: row.logoPath
                    width: 15
                    height: 15
                    anchors.centerIn: parent
                    color: ThemeStore.palette.color(row.tint)
                }
                SymbolIcon {
                    visible: row.logoPath.length === 0
                    symbol: row.symbol
                    size: 13
                    bold: true
                    anchors.centerIn: parent
                    color: ThemeStore.palette.color(row.tint)
                }
            }
            Column {
                spacing: 2
                anchors.verticalCenter: parent.verticalCenter
                Row {
                    spacing: 6
                    Text {
                        objectName: "portText"
                        text: row.portText
                        color: ThemeStore.palette.fg
                        font.family: Fonts.mono
                        font.pointSize: Fonts.points(12.5)
                        font.bold: true
                    }
                    Text {
                        objectName: "kindText"
                        text: row.kindLabel
                        color: ThemeStore.palette.color(row.tint)
                        font.family: Fonts.mono
                        font.pointSize: Fonts.points(9.5)
                        font.weight: Font.Medium
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    SymbolIcon {
                        visible: row.conflicting
                        symbol: "exclamationmark.triangle.fill"
                        size: 9
                        color: ThemeStore.palette.amber
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        objectName: "folderText"
                        visible: row.folder.length > 0
                        text: row.folder
                        color: ThemeStore.palette.dim
                        font.family: Fonts.family
                        font.pointSize: Fonts.points(10.5)
                        elide: Text.ElideMiddle
                        width: Math.min(implicitWidth, 200)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                Row {
                    spacing: 8
                    Metric { symbol: "clock"; value: row.uptime; tint: ThemeStore.palette.comment }
                    Metric { symbol: "cpu"; value: row.cpuText; tint: ThemeStore.palette.color(row.cpuColor) }
                    Metric { symbol: "memorychip"; value: row.memText; tint: ThemeStore.palette.color(row.memColor) }
                }
            }
        }

        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 9
            SymbolIcon {
                symbol: "chevron.right"
                size: 8
                bold: true
                color: ThemeStore.palette.comment
                rotation: row.showDetail ? 90 : 0
                Behavior on rotation { NumberAnimation { duration: 160 } }
                anchors.verticalCenter: parent.verticalCenter
            }
            Chip {
                visible: row.lanChip
                text: "lan"
                tint: ThemeStore.palette.teal
                tooltip: row.lanTooltip
                anchors.verticalCenter: parent.verticalCenter
            }
            BusyIndicator {
                visible: row.launching
                running: visible
                width: 16
                height: 16
                scale: 0.6
                anchors.verticalCenter: parent.verticalCenter
                HoverHandler { id: spinnerHover }
                ToolTipText { text: "Starting ngrok…"; shown: spinnerHover.hovered }
            }
            Chip {
                visible: row.tunnelChip
                text: "ngrok"
                tint: ThemeStore.palette.green
                tooltip: row.tunnelURL
                anchors.verticalCenter: parent.verticalCenter
            }
            Row {
                spacing: 4
                opacity: hover.hovered ? 1 : 0.4
                anchors.verticalCenter: parent.verticalCenter
                IconActionButton {
                    objectName: "tunnelButton"
                    visible: row.tunnelShown
                    symbol: row.tunnelLook.symbol
                    tint: ThemeStore.palette.color(row.tunnelLook.tint)
                    help: row.tunnelLook.tooltip
                    onClicked: row.tunnelLook.stops ? row.tunnels.stopTunnel() : row.tunnels.exposePort(row.port)
                }
                IconActionButton {
                    objectName: "openButton"
                    symbol: "safari"
                    tint: ThemeStore.palette.blue
                    help: row.openTooltip
                    enabled: row.isWeb
                    onClicked: row.servers.openInBrowser(row.port)
                }
                IconActionButton {
                    objectName: "stopButton"
                    symbol: "xmark.circle.fill"
                    tint: ThemeStore.palette.red
                    help: row.killTooltip
                    onClicked: row.servers.killServer(row.server)
                }
            }
        }
    }

    Row {
        id: detail
        objectName: "detail"
        visible: row.showDetail
        opacity: row.showDetail ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
        x: 14
        y: 48 + 2
        spacing: 16
        Column {
            spacing: 5
            DetailLine { label: "process"; value: row.processLine }
            DetailLine { label: "address"; value: row.addressLine }
            DetailLine { label: "folder"; value: row.cwd; visible: row.cwd.length > 0 }
            DetailLine { label: "tunnel"; value: row.tunnelURL; visible: value.length > 0 }
            Row {
                spacing: 8
                Text {
                    width: 58
                    text: "cpu"
                    color: ThemeStore.palette.comment
                    font.family: Fonts.mono
                    font.pointSize: Fonts.points(9.5)
                    font.weight: Font.Medium
                    anchors.verticalCenter: parent.verticalCenter
                }
                Sparkline {
                    objectName: "cpuGraph"
                    width: 120
                    height: 18
                    values: row.cpuSamples
                    color: ThemeStore.palette.color(row.graphColor)
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    visible: row.cpuText.length > 0
                    text: row.cpuText
                    color: ThemeStore.palette.color(row.cpuColor)
                    font.family: Fonts.family
                    font.pointSize: Fonts.points(9.5)
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Row {
                objectName: "installLink"
                visible: row.installLink
                spacing: 5
                topPadding: 1
                SymbolIcon { symbol: "antenna.radiowaves.left.and.right"; size: 9; color: ThemeStore.palette.teal; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: "Expose to the internet — install ngrok"
                    color: ThemeStore.palette.teal
                    font.family: Fonts.mono
                    font.pointSize: Fonts.points(9.5)
                    font.weight: Font.Medium
                    anchors.verticalCenter: parent.verticalCenter
                }
                SymbolIcon { symbol: "arrow.up.right"; size: 7; bold: true; color: ThemeStore.palette.teal; anchors.verticalCenter: parent.verticalCenter }
                HoverHandler { id: linkHover }
                TapHandler { onTapped: row.tunnels.openAddress(ServerRowFormat.ngrokDownloadUrl) }
                ToolTipText { text: ServerRowFormat.ngrokDownloadLabel; shown: linkHover.hovered }
            }
        }

        // The QR section: the tunnel's URL, else the LAN address of a web server.
        Column {
            visible: row.qrUrl.length > 0
            spacing: 5
            Text {
                visible: row.qrCaption.length > 0
                text: row.qrCaption
                color: ThemeStore.palette.green
                font.family: Fonts.mono
                font.pixelSize: 8
                font.bold: true
                anchors.horizontalCenter: parent.horizontalCenter
            }
            Rectangle {
                width: 88
                height: 88
                radius: 6
                color: "white"
                anchors.horizontalCenter: parent.horizontalCenter
                QRCodeItem {
                    objectName: "qrImage"
                    x: 5
                    y: 5
                    width: 78
                    height: 78
                    text: row.qrUrl
                }
            }
            Row {
                objectName: "copyURL"
                readonly property var look: (ThemeStore.palette, WidgetStyle.copyButton(row.copiedURL))
                spacing: 3
                anchors.horizontalCenter: parent.horizontalCenter
                SymbolIcon {
                    symbol: parent.look.symbol
                    size: 8
                    color: parent.look.color
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    text: parent.look.text
                    color: parent.look.color
                    font.family: Fonts.family
                    font.pixelSize: 9
                    font.weight: Font.Medium
                    anchors.verticalCenter: parent.verticalCenter
                }
                TapHandler {
                    onTapped: {
                        row.root.clipboard.copy(row.qrUrl)
                        row.copiedURL = true
                        copiedTimer.restart()
                    }
                }
                Timer { id: copiedTimer; interval: 1200; onTriggered: row.copiedURL = false }
            }
        }
    }
}
