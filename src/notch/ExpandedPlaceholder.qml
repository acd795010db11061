import QtQuick
import Orvane

// Stand-in for the expanded panel until its tabs are built.
Item {
    width: NotchLayout.panelWidth
    height: 300
}
