#include <QFile>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "app/QmlModules.h"
#include "core/SettingsStore.h"
#include "core/ThemeStore.h"

namespace {

// A settings file parsed from disk, as a later launch finds it (QSettings
// caches the values it wrote per file name, so each read goes to a new copy).
class IniFiles {
 public:
  QString with(const QVariantMap &values) {
    const QString path = nextPath();
    QSettings settings(path, QSettings::IniFormat);
    for (auto it = values.begin(); it != values.end(); ++it) settings.setValue(it.key(), it.value());
    settings.sync();
    return reopened(path);
  }
  QString reopened(const QString &path) {
    const QString copy = nextPath();
    QFile::copy(path, copy);
    return copy;
  }

 private:
  QString nextPath() { return m_dir.filePath(QStringLiteral("theme%1.ini").arg(++m_count)); }
  QTemporaryDir m_dir;
  int m_count = 0;
};

}  // namespace

class TestThemeStore : public QObject {
  Q_OBJECT
  QTemporaryDir m_home;
  IniFiles m_files;

 private slots:
  void initTestCase() {
    // The QML singletons use the user's preferences file: keep it in here.
    qputenv("HOME", m_home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", m_home.filePath("config").toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(SettingsStore::defaultFilePath().startsWith(m_home.path()));
  }

  // Must run before any store exists.
  void currentPaletteStartsAsSynthwave() {
    QVERIFY(currentPalette() == Themes::palette(AppTheme::synthwave));
  }

  void load_data() {
    QTest::addColumn<QVariant>("stored");  // invalid: nothing stored
    QTest::addColumn<AppTheme>("expected");
    QTest::addColumn<QColor>("accent");
    // Each row starts from the palette the row before left behind.
    QTest::newRow("catppuccin") << QVariant("catppuccin") << AppTheme::catppuccin << QColor("#CBA6F7");
    QTest::newRow("nothing stored") << QVariant() << AppTheme::synthwave << QColor("#FF2E97");
    QTest::newRow("camel case kept") << QVariant("tokyoNight") << AppTheme::tokyoNight << QColor("#7AA2F7");
    QTest::newRow("wrong letter case") << QVariant("Monokai") << AppTheme::synthwave << QColor("#FF2E97");
    QTest::newRow("not a string") << QVariant(QStringList{"monokai", "neonLime"}) << AppTheme::synthwave
                                  << QColor("#FF2E97");
  }
  void load() {
    QFETCH(QVariant, stored);
    QFETCH(AppTheme, expected);
    QFETCH(QColor, accent);
    QVariantMap values;
    if (stored.isValid()) values.insert("orvane.theme", stored);
    ThemeStore store(m_files.with(values));
    QCOMPARE(store.theme(), expected);
    QCOMPARE(currentPalette().accent(), accent);
    QVERIFY(store.palette() == Themes::palette(expected));
  }

  void choosingAThemeRecoloursAndPersists() {
    const QString path = m_files.with({});
    ThemeStore store(path);
    QSignalSpy themeSpy(&store, &ThemeStore::themeChanged);
    QSignalSpy paletteSpy(&store, &ThemeStore::paletteChanged);
    // A view redrawing on themeChanged must already read the new colours.
    QColor redSeenByView;
    connect(&store, &ThemeStore::themeChanged, this, [&] { redSeenByView = currentPalette().red(); });

    store.setTheme(AppTheme::monokai);
    QCOMPARE(themeSpy.count(), 1);
    QCOMPARE(paletteSpy.count(), 1);
    QCOMPARE(redSeenByView, QColor("#F92672"));
    QCOMPARE(store.palette().accent(), QColor("#A6E22E"));

    store.setProperty("theme", "Cyberpunk");  // no such raw value: ignored
    QCOMPARE(store.theme(), AppTheme::monokai);
    QCOMPARE(themeSpy.count(), 1);

    QCOMPARE(ThemeStore(m_files.reopened(path)).theme(), AppTheme::monokai);
  }

  void sameThemeAgainNotifiesNobodyButWrites() {
    const QString path = m_files.with({});
    ThemeStore store(path);
    store.setTheme(AppTheme::neonLime);
    QSignalSpy themeSpy(&store, &ThemeStore::themeChanged);
    QSignalSpy paletteSpy(&store, &ThemeStore::paletteChanged);
    {
      QSettings other(path, QSettings::IniFormat);
      other.setValue("orvane.theme", "spoiled");
    }
    store.setTheme(AppTheme::neonLime);
    QCOMPARE(themeSpy.count(), 0);
    QCOMPARE(paletteSpy.count(), 0);
    QCOMPARE(ThemeStore(m_files.reopened(path)).theme(), AppTheme::neonLime);
  }

  // color(name) must agree with the property of that name for every field of
  // every theme, and every colour is opaque.
  void colourByFieldName() {
    const QMetaObject &meta = Palette::staticMetaObject;
    QCOMPARE(meta.propertyCount(), 12);
    for (AppTheme theme : Themes::allThemes()) {
      const Palette palette = Themes::palette(theme);
      for (int i = 0; i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        const QColor viaProperty = property.readOnGadget(&palette).value<QColor>();
        QCOMPARE(palette.color(QString::fromLatin1(property.name())), viaProperty);
        QCOMPARE(viaProperty.alpha(), 255);
      }
    }
    QVERIFY(!currentPalette().color("Accent").isValid());
    QVERIFY(!currentPalette().color("").isValid());
  }

  // QML binds to the shared stores: a change from C++ reaches a binding, and
  // an assignment from QML reaches C++.
  void qmlBindsToTheSharedStores() {
    QmlModules::registerAll();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
      import QtQuick
      import Orvane.Core
      QtObject {
        property color accent: ThemeStore.palette.accent
        property color tint: ThemeStore.palette.color("red")
        property string mode: SettingsStore.compactMode
        property var order: SettingsStore.tabOrder
        function choose() { ThemeStore.theme = "cyberpunk"; SettingsStore.toggleTab("ssh") }
      })",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("mode").toString(), QStringLiteral("servers"));
    QCOMPARE(object->property("order").toStringList().size(), 7);

    ThemeStore::shared().setTheme(AppTheme::monokai);
    QCOMPARE(object->property("accent").value<QColor>(), QColor("#A6E22E"));
    QCOMPARE(object->property("tint").value<QColor>(), QColor("#F92672"));

    QMetaObject::invokeMethod(object.get(), "choose");
    QCOMPARE(ThemeStore::shared().theme(), AppTheme::cyberpunk);
    QVERIFY(SettingsStore::shared().isTabDisabled(PanelTab::ssh));
  }
};

QTEST_MAIN(TestThemeStore)
#include "tst_themestore.moc"
