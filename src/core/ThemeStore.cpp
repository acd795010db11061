#include "core/ThemeStore.h"

#include <QJSEngine>
#include <QSettings>

#include "core/SettingsStore.h"

namespace {

constexpr char kThemeKey[] = "orvane.theme";

Palette &mutableCurrentPalette() {
  static Palette palette = Themes::palette(AppTheme::synthwave);
  return palette;
}

// True when the current palette changed.
bool applyPalette(const Palette &palette) {
  Palette &current = mutableCurrentPalette();
  if (current == palette) return false;
  current = palette;
  return true;
}

}  // namespace

namespace Themes {

QString rawValue(AppTheme theme) {
  switch (theme) {
    case AppTheme::tokyoNight:
      return QStringLiteral("tokyoNight");
    case AppTheme::synthwave:
      return QStringLiteral("synthwave");
    case AppTheme::cyberpunk:
      return QStringLiteral("cyberpunk");
    case AppTheme::neonLime:
      return QStringLiteral("neonLime");
    case AppTheme::monokai:
      return QStringLiteral("monokai");
    case AppTheme::catppuccin:
      return QStringLiteral("catppuccin");
  }
  return {};
}

QString label(AppTheme theme) {
  switch (theme) {
    case AppTheme::tokyoNight:
      return QStringLiteral("Tokyo Night");
    case AppTheme::synthwave:
      return QStringLiteral("Synthwave");
    case AppTheme::cyberpunk:
      return QStringLiteral("Cyberpunk");
    case AppTheme::neonLime:
      return QStringLiteral("Neon Lime");
    case AppTheme::monokai:
      return QStringLiteral("Monokai");
    case AppTheme::catppuccin:
      return QStringLiteral("Catppuccin");
  }
  return {};
}

// Field order: fg, dim, comment, blue, purple, green, cyan, teal, amber,
// orange, red, accent. Repeated values are intended: the fields keep distinct
// roles even where a theme gives two of them one colour.
Palette palette(AppTheme theme) {
  switch (theme) {
    case AppTheme::tokyoNight:
      return Palette({0xC0CAF5, 0x9AA5CE, 0x565F89, 0x7AA2F7, 0xBB9AF7, 0x9ECE6A, 0x7DCFFF, 0x2AC3DE,
                      0xE0AF68, 0xFF9E64, 0xF7768E, 0x7AA2F7});
    case AppTheme::synthwave:
      return Palette({0xF6F0FF, 0xA599E9, 0x6B5B95, 0x36A3FF, 0xB967FF, 0x05FFA1, 0x05D9E8, 0x05D9E8,
                      0xFFD319, 0xFF8B39, 0xFE4450, 0xFF2E97});
    case AppTheme::cyberpunk:
      return Palette({0xF0F6FC, 0x8B98A5, 0x566B7B, 0x05D9E8, 0xD300C5, 0x00FF9F, 0x00F0FF, 0x00F0FF,
                      0xFCEE0A, 0xFF9F1C, 0xFF003C, 0xFCEE0A});
    case AppTheme::neonLime:
      return Palette({0xEAFFEA, 0x7EC98F, 0x5F8C6B, 0x22D3EE, 0xFF2EC4, 0x39FF14, 0x00FFD5, 0x00FFD5,
                      0xEAFF00, 0xFF6B1A, 0xFF1E5A, 0x9DFF00});
    case AppTheme::monokai:
      return Palette({0xF8F8F2, 0xC9C7BD, 0x75715E, 0x66D9EF, 0xAE81FF, 0xA6E22E, 0x66D9EF, 0x66D9EF,
                      0xE6DB74, 0xFD971F, 0xF92672, 0xA6E22E});
    case AppTheme::catppuccin:
      return Palette({0xCDD6F4, 0xA6ADC8, 0x6C7086, 0x89B4FA, 0xCBA6F7, 0xA6E3A1, 0x94E2D5, 0x94E2D5,
                      0xF9E2AF, 0xFAB387, 0xF38BA8, 0xCBA6F7});
  }
  return palette(AppTheme::synthwave);
}

QList<AppTheme> allThemes() {
  return {AppTheme::tokyoNight, AppTheme::synthwave, AppTheme::cyberpunk,
          AppTheme::neonLime,   AppTheme::monokai,   AppTheme::catppuccin};
}

std::optional<AppTheme> themeFromRaw(const QString &raw) {
  for (AppTheme theme : allThemes()) {
    if (rawValue(theme) == raw) return theme;
  }
  return std::nullopt;
}

}  // namespace Themes

const Palette &currentPalette() { return mutableCurrentPalette(); }

// The theme lives in the same user preferences file as the other settings.
ThemeStore &ThemeStore::shared() {
  static ThemeStore store(SettingsStore::defaultFilePath());
  return store;
}

ThemeStore *ThemeStore::create(QQmlEngine *, QJSEngine *) {
  ThemeStore *store = &shared();
  QJSEngine::setObjectOwnership(store, QJSEngine::CppOwnership);
  return store;
}

ThemeStore::ThemeStore(const QString &iniPath, QObject *parent)
    : QObject(parent), m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {
  // Only an exact raw value counts; absent, a list or "Monokai" give synthwave.
  const QVariant stored = m_settings->value(QString::fromLatin1(kThemeKey));
  if (stored.typeId() == QMetaType::QString)
    m_theme = Themes::themeFromRaw(stored.toString()).value_or(AppTheme::synthwave);
  applyPalette(Themes::palette(m_theme));
}

ThemeStore::~ThemeStore() = default;

// The palette is set before anyone is told, so a view that redraws on
// themeChanged already reads the new colours.
void ThemeStore::setTheme(AppTheme theme) {
  const bool themeDiffers = m_theme != theme;
  m_theme = theme;
  const bool paletteDiffers = applyPalette(Themes::palette(theme));
  m_settings->setValue(QString::fromLatin1(kThemeKey), Themes::rawValue(theme));
  m_settings->sync();
  if (paletteDiffers) Q_EMIT paletteChanged();
  if (themeDiffers) Q_EMIT themeChanged();
}

void ThemeStore::setThemeRaw(const QString &raw) {
  if (std::optional<AppTheme> theme = Themes::themeFromRaw(raw)) setTheme(*theme);
}
