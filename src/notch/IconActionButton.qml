import QtQuick
import Orvane

// A round icon button: tinted icon on a faint circle, filled with its tint on hover.
Item {
    id: button
    property string symbol
    property color tint
    property string help
    property bool enabled: true
    signal clicked()

    readonly property bool hot: enabled && hover.hovered
    width: 24
    height: 24
    scale: hot ? 1.06 : 1.0
    Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: !button.enabled ? "transparent"
             : button.hot ? Qt.rgba(button.tint.r, button.tint.g, button.tint.b, 0.85)
             : Qt.rgba(ThemeStore.palette.fg.r, ThemeStore.palette.fg.g, ThemeStore.palette.fg.b, 0.09)
        border.width: 0.5
        border.color: button.enabled && !button.hot
                      ? Qt.rgba(ThemeStore.palette.fg.r, ThemeStore.palette.fg.g, ThemeStore.palette.fg.b, 0.1)
                      : "transparent"
    }
    SymbolIcon {
        anchors.centerIn: parent
        symbol: button.symbol
        size: 13
        bold: true
        color: !button.enabled ? Qt.rgba(ThemeStore.palette.comment.r, ThemeStore.palette.comment.g, ThemeStore.palette.comment.b, 0.5)
             : button.hot ? Qt.rgba(22 / 255, 22 / 255, 30 / 255, 1) : button.tint
    }
    HoverHandler { id: hover }
    TapHandler { enabled: button.enabled; onTapped: button.clicked() }
    ToolTipText { text: button.help; shown: hover.hovered }
}
