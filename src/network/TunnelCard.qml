import QtQuick
import Orvane.Core
import Orvane.Ui
import Orvane.Tunnels  // the tunnels store and the card's texts

// A public tunnel: its QR code for a phone, where it forwards to, the public
// address without its scheme, and buttons to copy or open the address.
// It sits with the network tab, its one user, whose card and copy button it
// draws with; the tunnels room holds its store and rules.
Item {
    id: tunnelCard
    required property var modelData
    required property TunnelsStore tunnels
    required property CopyFeedback feedback
    readonly property var info: TunnelCardFormat.tunnelCard(modelData)

    implicitHeight: content.height + 24

    NetworkTabCard { anchors.fill: parent; tint: ThemeStore.palette.green; fillOpacity: 0.07 }

    Row {
        id: content
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 12

        // Left out when the address cannot be encoded.
        Rectangle {
            id: qrCard
            visible: qr.available
            width: 70
            height: 70
            radius: 7
            color: "white"
            anchors.verticalCenter: parent.verticalCenter
            QRCodeItem {
                id: qr
                objectName: "tunnelQR"
                x: 5
                y: 5
                width: 60
                height: 60
                text: tunnelCard.info.url
            }
        }

        Column {
            id: details
            spacing: 4
            width: content.width - (qrCard.visible ? qrCard.width + content.spacing : 0)
            anchors.verticalCenter: parent.verticalCenter

            Row {
                spacing: 5
                SymbolIcon {
                    symbol: "point.3.filled.connected.trianglepath.dotted"
                    size: 10
                    color: ThemeStore.palette.green
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    objectName: "tunnelHeader"
                    text: tunnelCard.info.header
                    color: ThemeStore.palette.comment
                    font.family: Fonts.mono
                    font.pixelSize: 10
                    font.weight: Font.Medium
                    anchors.verticalCenter: parent.verticalCenter
                }
                Item {
                    width: provider.implicitWidth + 10
                    height: provider.implicitHeight + 2
                    anchors.verticalCenter: parent.verticalCenter
                    Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        // The colour's own alpha composes exactly; item opacity rounds.
                        color: Qt.rgba(ThemeStore.palette.green.r, ThemeStore.palette.green.g,
                                       ThemeStore.palette.green.b, 0.15)
                    }
                    Text {
                        id: provider
                        x: 5
                        y: 1
                        text: tunnelCard.info.provider
                        color: ThemeStore.palette.green
                        font.family: Fonts.family
                        font.pixelSize: 8
                        font.bold: true
                    }
                }
            }
            Text {
                objectName: "tunnelURL"
                width: Math.min(implicitWidth, details.width)
                text: tunnelCard.info.shownURL
                elide: Text.ElideMiddle
                maximumLineCount: 1
                color: ThemeStore.palette.fg
                font.family: Fonts.mono
                font.pixelSize: 13
                font.bold: true
            }
            Row {
                spacing: 6
                NetworkTabCopyButton {
                    value: tunnelCard.info.url
                    feedback: tunnelCard.feedback
                }
                HoverPill {
                    objectName: "tunnelOpenButton"
                    tooltip: tunnelCard.info.openTooltip
                    onClicked: tunnelCard.tunnels.openTunnel(tunnelCard.info.url)
                    Row {
                        spacing: 3
                        SymbolIcon {
                            symbol: "arrow.up.right.square"
                            size: 9
                            bold: true
                            color: ThemeStore.palette.dim
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            text: "open"
                            color: ThemeStore.palette.dim
                            font.family: Fonts.mono
                            font.pointSize: Fonts.points(9.5)
                            font.weight: Font.Medium
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
        }
    }
}
