#pragma once

#include <QtQml/qqmlregistration.h>

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "core/Palette.h"

class QJSEngine;
class QQmlEngine;
class QSettings;

namespace Themes {
Q_NAMESPACE
QML_ELEMENT

// The colour themes, in the order the settings window shows them. The raw
// value is the stored form.
enum class AppTheme { tokyoNight, synthwave, cyberpunk, neonLime, monokai, catppuccin };
Q_ENUM_NS(AppTheme)

QString rawValue(AppTheme theme);
QString label(AppTheme theme);  // the name shown to the user
Palette palette(AppTheme theme);
QList<AppTheme> allThemes();
// Exact, case-sensitive match of a raw value.
std::optional<AppTheme> themeFromRaw(const QString &raw);
}  // namespace Themes

using Themes::AppTheme;

// The palette every view reads. Synthwave until a ThemeStore is made; after
// that it follows the store's theme. Main thread only.
const Palette &currentPalette();

// The chosen colour theme, kept under "orvane.theme". Views bind to `palette`
// (or to `theme` and then read currentPalette()); both notify only on a real
// change, while every assignment rewrites the stored key.
//
// Every instance drives the process-wide current palette; the program makes
// only the shared one, tests make their own on temporary files.
class ThemeStore : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // The raw value ("monokai"); an unknown name assigned from QML is ignored.
  Q_PROPERTY(QString theme READ themeRaw WRITE setThemeRaw NOTIFY themeChanged)
  Q_PROPERTY(Palette palette READ palette NOTIFY paletteChanged)

 public:
  static ThemeStore &shared();
  static ThemeStore *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

  // Loads the theme from the INI file at iniPath and sets the current palette.
  explicit ThemeStore(const QString &iniPath, QObject *parent = nullptr);
  ~ThemeStore() override;

  AppTheme theme() const { return m_theme; }
  void setTheme(AppTheme theme);
  Palette palette() const { return currentPalette(); }

  QString themeRaw() const { return Themes::rawValue(m_theme); }
  void setThemeRaw(const QString &raw);

 Q_SIGNALS:
  void themeChanged();
  void paletteChanged();

 private:
  std::unique_ptr<QSettings> m_settings;
  AppTheme m_theme = AppTheme::synthwave;
};
