import QtQuick
import Orvane.Core
import Orvane.Ui
import Orvane.Network

// The speed test: the run button in the header, the live figures of a running
// test (or the last result, or a hint before the first run), and the graph of
// the rates measured.
Column {
    id: section
    required property NetworkStore network
    spacing: 8

    readonly property var button: NetworkTabFormat.runButton(network.isRunningSpeedTest)
    readonly property var row: NetworkTabFormat.speedRow(network.isRunningSpeedTest, network.liveSpeed, network.speedTest)
    // Reading the palette makes the graph's colours follow a theme change.
    readonly property var graph: (ThemeStore.palette,
        NetworkTabFormat.speedGraph(network.isRunningSpeedTest, network.liveSpeed,
                                    network.downloadSamples, network.uploadSamples))

    SectionHeader {
        width: section.width
        title: "speed test"
        HoverPill {
            objectName: "runSpeedTestButton"
            enabled: section.button.enabled
            tooltip: section.button.tooltip
            onClicked: section.network.startSpeedTest()
            Row {
                spacing: 3
                Spinner {
                    objectName: "runSpinner"
                    visible: section.button.spinner
                    size: 10
                    color: ThemeStore.palette.dim
                    anchors.verticalCenter: parent.verticalCenter
                }
                SymbolIcon {
                    visible: !section.button.spinner
                    symbol: section.button.symbol
                    size: 9
                    bold: true
                    color: ThemeStore.palette.dim
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    objectName: "runSpeedTestLabel"
                    text: section.button.text
                    color: ThemeStore.palette.dim
                    font.family: Fonts.mono
                    font.pointSize: Fonts.points(9.5)
                    font.weight: Font.Medium
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }

    Row {
        objectName: "speedRow"
        visible: section.row.shown
        spacing: 16
        NetworkTabSpeedMetric { objectName: "downloadMetric"; info: section.row.metrics[0] }
        NetworkTabSpeedMetric { objectName: "uploadMetric"; info: section.row.metrics[1] }
        NetworkTabSpeedMetric { objectName: "latencyMetric"; info: section.row.metrics[2] }
    }

    Text {
        objectName: "speedHint"
        visible: !section.row.shown
        text: NetworkTabFormat.speedHint
        color: ThemeStore.palette.comment
        font.family: Fonts.mono
        font.pointSize: Fonts.points(9.5)
    }

    // While a test runs: the curve of the phase in progress.
    Item {
        visible: section.graph.live
        width: section.width
        height: 32
        Sparkline {
            objectName: "liveGraph"
            y: 2
            width: parent.width
            height: 30
            values: section.graph.values
            color: section.graph.color
        }
    }

    // Afterwards: both curves on one scale, with their legend.
    Column {
        visible: section.graph.both
        width: section.width
        topPadding: 2
        spacing: 3
        DualSparkline {
            objectName: "resultGraph"
            width: parent.width
            height: 32
            series: section.graph.series
        }
        Row {
            spacing: 10
            Repeater {
                model: NetworkTabFormat.legend
                NetworkTabLegendDot {
                    required property var modelData
                    label: modelData.label
                    tint: ThemeStore.palette.color(modelData.color)
                }
            }
        }
    }
}
