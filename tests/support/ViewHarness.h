#pragma once

// One QML view of an Orvane module for a view test: its own engine, the
// warnings that engine reports while the test runs, the view loaded from the
// module's resources with initial properties, sized and shown.
//
//   ViewHarness h;
//   QVERIFY2(h.load("Claude/ClaudeTabView.qml", {{"model", ...}}, {510, 420}), qPrintable(h.problem()));
//   ... h.root() ...
//   QVERIFY2(h.warnings().isEmpty(), qPrintable(h.firstWarning()));
//
// Set the view's resize mode (view()) before load() when the test needs one.
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickView>
#include <QSize>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <QVariantMap>

class ViewHarness {
 public:
  // The modules' types must be registered first (QmlModules::registerAll()).
  ViewHarness() {
    // The modules' qmldir files are resources (qrc:/Orvane/<Module>/qmldir).
    m_engine.addImportPath(QStringLiteral("qrc:/"));
    QObject::connect(&m_engine, &QQmlEngine::warnings, &m_engine,
                     [this](const QList<QQmlError> &w) { m_warnings << w; });
  }
  ViewHarness(const ViewHarness &) = delete;
  ViewHarness &operator=(const ViewHarness &) = delete;

  // Loads qrc:/Orvane/<file> ("Shell/NotchRootView.qml") and shows it at this
  // size. False when the file does not load or the window is never exposed;
  // problem() says which.
  [[nodiscard]] bool load(const QString &file, const QVariantMap &initialProperties, QSize size) {
    m_view.setInitialProperties(initialProperties);
    m_view.setSource(QUrl(QStringLiteral("qrc:/Orvane/") + file));
    if (m_view.status() != QQuickView::Ready) {
      QStringList errors;
      for (const QQmlError &e : m_view.errors()) errors << e.toString();
      m_problem = file + QStringLiteral(" did not load: ") + errors.join(u'\n');
      return false;
    }
    m_view.resize(size);
    m_view.show();
    if (!QTest::qWaitForWindowExposed(&m_view)) {
      m_problem = file + QStringLiteral(": the window was never exposed");
      return false;
    }
    return true;
  }

  QString problem() const { return m_problem; }
  QQuickView *view() { return &m_view; }
  QQuickItem *root() const { return m_view.rootObject(); }
  QQmlEngine *engine() { return &m_engine; }

  // What the engine warned about since it was made (binding errors, type
  // errors, failed loads inside the view).
  const QList<QQmlError> &warnings() const { return m_warnings; }
  QString firstWarning() const { return m_warnings.value(0).toString(); }

 private:
  QList<QQmlError> m_warnings;
  QQmlEngine m_engine;
  QQuickView m_view{&m_engine, nullptr};
  QString m_problem;
};
