import QtQuick
import Orvane.Core
import Orvane.Ui

// A label or icon on a capsule that brightens and grows slightly on hover.
Item {
    id: pill
    default property alias content: holder.data
    property alias hovered: hover.hovered
    property string tooltip
    signal clicked()

    implicitWidth: holder.childrenRect.width + 16
    implicitHeight: holder.childrenRect.height + 6
    scale: hovered ? 1.04 : 1.0
    Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        // Reading the palette makes the fill follow a theme change.
        color: (ThemeStore.palette, WidgetStyle.pillFill(pill.hovered))
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutCubic } }
    }
    Item {
        id: holder
        x: 8
        y: 3
        width: childrenRect.width
        height: childrenRect.height
    }
    HoverHandler { id: hover }
    TapHandler { onTapped: pill.clicked() }
    ToolTipText { text: pill.tooltip; shown: hover.hovered }
}
