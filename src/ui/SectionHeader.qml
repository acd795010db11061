import QtQuick
import Orvane.Core
import Orvane.Ui

// An upper-case caption with an optional view at its right end.
Item {
    id: header
    property string title
    default property alias trailing: trailingHolder.data

    implicitHeight: Math.max(label.implicitHeight, trailingHolder.childrenRect.height)

    Text {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        text: header.title.toUpperCase()
        color: ThemeStore.palette.comment
        font.family: Fonts.family
        font.pointSize: Fonts.points(9.5)
        font.weight: Font.Medium
        font.letterSpacing: 0.5
    }
    Item {
        id: trailingHolder
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
