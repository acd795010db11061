import QtQuick
import Orvane.Core
import Orvane.Ui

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

    // Reading the palette makes the colours follow a theme change.
    readonly property var colors: (ThemeStore.palette, WidgetStyle.iconButton(tint, enabled, hover.hovered))

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: button.colors.fill
        border.width: 0.5
        border.color: button.colors.border
    }
    SymbolIcon {
        anchors.centerIn: parent
        symbol: button.symbol
        size: 13
        bold: true
        color: button.colors.icon
    }
    HoverHandler { id: hover }
    TapHandler { enabled: button.enabled; onTapped: button.clicked() }
    ToolTipText { text: button.help; shown: hover.hovered }
}
