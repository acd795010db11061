import QtQuick
import Orvane.Core
import Orvane.Ui
import Orvane.Focus

// The focus tab. Idle: the work and break lengths, the start button and a
// note. Running: the period, its countdown, and stop and skip. It keeps no
// state of its own: everything is the focus store's.
Column {
    id: tab
    // The panel model. Its type lives in Orvane.Shell, a layer above this
    // view, so it is untyped here; the store read from it is typed.
    required property var model
    readonly property FocusStore timer: model.focus
    readonly property var page: FocusTabFormat.runningPage(timer.isOnBreak, timer.focusWorkMinutes,
                                                           timer.focusBreakMinutes)
    width: parent ? parent.width : 510
    spacing: 10
    bottomPadding: 4

    SectionHeader {
        width: tab.width
        title: "focus"
    }

    Column {
        objectName: "focusIdlePage"
        visible: !tab.timer.isRunning
        width: tab.width
        spacing: 6

        FocusDurationRow {
            label: "work"
            presets: FocusTabFormat.workPresets
            chosen: tab.timer.focusWorkMinutes
            onPicked: minutes => tab.timer.chooseWorkMinutes(minutes)
        }
        FocusDurationRow {
            label: "break"
            presets: FocusTabFormat.breakPresets
            chosen: tab.timer.focusBreakMinutes
            onPicked: minutes => tab.timer.chooseBreakMinutes(minutes)
        }

        Item {
            objectName: "startFocusButton"
            width: tab.width
            height: startLabel.implicitHeight + 18
            scale: startHover.hovered ? 1.02 : 1.0
            Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
            Rectangle {
                anchors.fill: parent
                radius: 9
                color: ThemeStore.palette.accent
            }
            Row {
                id: startLabel
                anchors.centerIn: parent
                spacing: 6
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "play.fill"
                    size: 11
                    bold: true
                    color: "black"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: FocusTabFormat.startTitle(tab.timer.focusWorkMinutes, tab.timer.focusBreakMinutes)
                    color: "black"
                    font.family: Fonts.family
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
            }
            HoverHandler { id: startHover; cursorShape: Qt.PointingHandCursor }
            TapHandler { onTapped: tab.timer.startFocus() }
        }

        Text {
            width: tab.width
            text: FocusTabFormat.idleNote
            wrapMode: Text.WordWrap
            color: ThemeStore.palette.comment
            font.family: Fonts.family
            font.pointSize: Fonts.points(10.5)
        }
    }

    Column {
        objectName: "focusRunningPage"
        visible: tab.timer.isRunning
        width: tab.width
        spacing: 6

        Item {
            width: tab.width
            height: Math.max(phaseLabel.implicitHeight, lengthLabel.implicitHeight)
            Text {
                id: phaseLabel
                objectName: "focusPhaseHeader"
                anchors.verticalCenter: parent.verticalCenter
                text: tab.page.header
                color: ThemeStore.palette.color(tab.page.color)
                font.family: Fonts.family
                font.pixelSize: 10
                font.weight: Font.Medium
            }
            Text {
                id: lengthLabel
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: tab.page.length
                color: ThemeStore.palette.comment
                font.family: Fonts.family
                font.pointSize: Fonts.points(9.5)
            }
        }

        // The countdown: each new second slides down into place.
        Item {
            width: tab.width
            height: clock.implicitHeight
            clip: true
            Text {
                id: clock
                objectName: "focusClock"
                width: parent.width
                text: tab.timer.focusClock
                color: ThemeStore.palette.color(tab.page.color)
                font.family: Fonts.mono
                font.pixelSize: 46
                font.bold: true
                onTextChanged: roll.restart()
                NumberAnimation on y {
                    id: roll
                    from: -clock.implicitHeight * 0.25
                    to: 0
                    duration: 200
                    easing.type: Easing.OutCubic
                    running: false
                }
            }
        }

        Row {
            spacing: 8
            FocusActionPill {
                objectName: "stopFocusButton"
                symbol: "stop.fill"
                title: "stop"
                tint: ThemeStore.palette.red
                onClicked: tab.timer.stopFocus()
            }
            FocusActionPill {
                objectName: "skipFocusButton"
                symbol: "forward.end.fill"
                title: tab.page.skip
                tint: ThemeStore.palette.dim
                onClicked: tab.timer.skipFocusPhase()
            }
        }
    }
}
