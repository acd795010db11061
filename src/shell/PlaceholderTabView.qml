import QtQuick
import Orvane.Shell

// The content of a tab whose view has not been built yet.
Item {
    required property PanelModel model
    implicitHeight: 40
}
