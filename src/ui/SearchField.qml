import QtQuick
import Orvane.Core
import Orvane.Ui

// A search box: magnifier, plain text field, and a clear button once text is typed.
Rectangle {
    id: field
    property alias text: input.text
    property string placeholder

    implicitHeight: row.implicitHeight + 10
    radius: 7
    color: Qt.rgba(1, 1, 1, 0.06)

    Row {
        id: row
        x: 9
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 18
        spacing: 6
        SymbolIcon { symbol: "magnifyingglass"; size: 10; color: ThemeStore.palette.comment; anchors.verticalCenter: parent.verticalCenter }
        TextInput {
            id: input
            width: row.width - 40
            anchors.verticalCenter: parent.verticalCenter
            color: ThemeStore.palette.fg
            font.family: Fonts.family
            font.pixelSize: 11
            clip: true
            selectByMouse: true
            onActiveFocusChanged: if (activeFocus) FieldFocus.activateWindowLater(input)
            Text {
                text: field.placeholder
                visible: input.text.length === 0
                color: ThemeStore.palette.comment
                font: input.font
            }
        }
        SymbolIcon {
            symbol: "xmark.circle.fill"
            size: 10
            color: ThemeStore.palette.comment
            visible: input.text.length > 0
            anchors.verticalCenter: parent.verticalCenter
            TapHandler { onTapped: input.text = "" }
        }
    }
}
