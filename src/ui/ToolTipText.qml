import QtQuick
import QtQuick.Controls

// The tooltip of a control, shown after the usual delay while hovered.
ToolTip {
    property bool shown: false
    visible: shown && text.length > 0
    delay: 600
    font.pixelSize: 11
}
