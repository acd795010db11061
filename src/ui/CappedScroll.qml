import QtQuick

// A vertical scroll area that hugs its content up to maxHeight, then scrolls
// with a fade over its bottom edge.
Item {
    id: capped
    property real maxHeight: 200
    default property alias content: column.data
    readonly property real measured: column.implicitHeight
    readonly property bool overflows: measured > maxHeight

    implicitHeight: measured === 0 ? maxHeight : Math.min(maxHeight, measured)

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: capped.overflows
        Column { id: column; width: flick.width }
    }
    Rectangle {
        visible: capped.overflows
        anchors.right: parent.right
        width: 3
        radius: 1.5
        color: Qt.rgba(1, 1, 1, 0.3)
        height: Math.max(20, capped.height * capped.height / Math.max(1, capped.measured))
        y: flick.contentY / Math.max(1, capped.measured - capped.height) * (capped.height - height)
    }
    Rectangle {
        visible: capped.overflows
        anchors.bottom: parent.bottom
        width: parent.width
        height: 20
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0) }
            GradientStop { position: 1; color: "black" }
        }
    }
}
