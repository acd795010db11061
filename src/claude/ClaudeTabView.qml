pragma ComponentBehavior: Bound

import QtQuick
import Orvane.Core
import Orvane.Ui
import Orvane.Claude

// The claude tab: the account's limits as reported by the server, drawn as
// segmented gauges (or a card saying why there are none yet), then the local
// estimate summed from Claude Code's transcripts.
Column {
    id: tab
    // The panel model. Its type lives in Orvane.Shell, a layer above this
    // view, so it is untyped here; the stores read from it are typed.
    required property var model
    width: parent ? parent.width : 510
    spacing: 12
    padding: 4

    ClaudeTabModel { id: claude; model: tab.model.claude }

    readonly property real innerWidth: width - leftPadding - rightPadding

    Column {
        objectName: "accountLimits"
        width: tab.innerWidth
        spacing: 8

        SectionHeader {
            width: parent.width
            title: "account limits"
            Row {
                spacing: 8
                Text {
                    objectName: "updatedText"
                    visible: claude.updatedText.length > 0
                    text: claude.updatedText
                    color: ThemeStore.palette.comment
                    font.family: Fonts.mono
                    font.pixelSize: 9
                    anchors.verticalCenter: parent.verticalCenter
                }
                HoverPill {
                    objectName: "refreshButton"
                    enabled: !claude.refreshing
                    tooltip: claude.refreshTooltip
                    onClicked: claude.refresh()
                    anchors.verticalCenter: parent.verticalCenter
                    Row {
                        spacing: 4
                        SymbolIcon {
                            visible: !claude.refreshing
                            symbol: "arrow.clockwise"
                            size: 9
                            bold: true
                            color: ThemeStore.palette.fg
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Spinner {
                            visible: claude.refreshing
                            size: 10
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            text: claude.refreshLabel
                            color: ThemeStore.palette.fg
                            font.family: Fonts.family
                            font.pointSize: Fonts.points(9.5)
                            font.weight: Font.Medium
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
        }

        Repeater {
            model: claude.gauges
            LimitGauge {
                required property var modelData
                objectName: "limitGauge"
                width: tab.innerWidth
                title: modelData.title
                percentText: modelData.percentText
                colorName: modelData.color
                filled: modelData.filled
                segments: modelData.segments
                estimate: modelData.estimate
                resetText: modelData.resetText
            }
        }

        // In place of the gauges: why there are none yet.
        Rectangle {
            objectName: "waitingCard"
            visible: !claude.showsGauges
            width: parent.width
            height: waitingRow.implicitHeight + 20
            radius: 8
            color: Qt.rgba(ThemeStore.palette.fg.r, ThemeStore.palette.fg.g, ThemeStore.palette.fg.b, 0.04)

            Row {
                id: waitingRow
                x: 10
                y: 10
                width: parent.width - 20
                spacing: 8
                // One slot for the symbol or the spinner, so the card keeps its height.
                Item {
                    id: waitingIcon
                    width: 15
                    height: 15
                    anchors.verticalCenter: parent.verticalCenter
                    SymbolIcon {
                        visible: !claude.waitingBusy
                        symbol: "person.crop.circle.badge.questionmark"
                        size: 12
                        color: ThemeStore.palette.comment
                        anchors.centerIn: parent
                    }
                    Spinner {
                        visible: claude.waitingBusy
                        anchors.centerIn: parent
                    }
                }
                Text {
                    objectName: "waitingText"
                    width: waitingRow.width - waitingRow.spacing - waitingIcon.width
                    text: claude.waitingText
                    wrapMode: Text.Wrap
                    color: ThemeStore.palette.dim
                    font.family: Fonts.family
                    font.pixelSize: 10
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }

    Column {
        objectName: "localEstimate"
        width: tab.innerWidth
        spacing: 8

        SectionHeader {
            width: parent.width
            title: "local estimate"
        }

        Row {
            visible: claude.hasLocal
            width: parent.width
            spacing: 10
            Repeater {
                model: claude.localCards
                ClaudeTabLocalCard {
                    required property var modelData
                    info: modelData
                    width: (tab.innerWidth - 10) / 2
                }
            }
        }

        Row {
            objectName: "readingLogs"
            visible: !claude.hasLocal
            height: 32
            spacing: 8
            Spinner { anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: "Reading logs…"
                color: ThemeStore.palette.fg
                font.family: Fonts.family
                font.pixelSize: 11
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
