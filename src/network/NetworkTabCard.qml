import QtQuick

// The rounded panel behind a card: the card's colour, faint, with an optional
// hairline border of the same colour drawn inside the edge.
Item {
    id: card
    property color tint
    property real fillOpacity: 0.08
    property real borderOpacity: 0.22  // 0: no border

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: card.tint
        opacity: card.fillOpacity
    }
    Rectangle {
        visible: card.borderOpacity > 0
        anchors.fill: parent
        radius: 10
        color: "transparent"
        border.width: 1
        border.color: card.tint
        opacity: card.borderOpacity
    }
}
