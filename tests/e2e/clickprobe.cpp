// A plain window that fills the screen beneath Orvane and prints every mouse
// press it receives: a click that reaches it passed through the island window.
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <cstdio>

class Probe : public QRasterWindow {
 protected:
  void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(0, 0), size()), QColor(0x6b, 0x72, 0x80)); }
  void mousePressEvent(QMouseEvent *e) override {
    std::printf("press %d %d\n", int(e->globalPosition().x()), int(e->globalPosition().y()));
    std::fflush(stdout);
  }
};

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  Probe probe;
  probe.setFlags(Qt::FramelessWindowHint);
  probe.setGeometry(QGuiApplication::primaryScreen()->geometry());
  probe.show();
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}
