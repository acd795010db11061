#include "core/SettingsStore.h"

#include <QJSEngine>
#include <QSettings>
#include <optional>
#include <type_traits>

namespace {

constexpr char kGitFolders[] = "orvane.gitFolders";
constexpr char kCompactMode[] = "orvane.compactMode";
constexpr char kTerminalApp[] = "orvane.terminalApp";
constexpr char kKeepAwakeAuto[] = "orvane.keepAwakeAuto";
constexpr char kDisabledTabs[] = "orvane.disabledTabs";
constexpr char kTabOrder[] = "orvane.tabOrder";
constexpr char kSecondEarStyle[] = "orvane.secondEarStyle";
constexpr char kSecondEarSide[] = "orvane.secondEarSide";
constexpr char kDisplayMode[] = "orvane.displayMode";

// --- reading stored values --------------------------------------------------

// The stored array of strings, or nothing when the value is absent, not a list
// or holds something other than strings. A list read back from the file is a
// QStringList (two or more items) or a QVariantList (the typed form we write
// for one item); a bare string is deliberately not a list.
std::optional<QStringList> readStringArray(const QVariant &value) {
  if (value.typeId() == QMetaType::QStringList) return value.toStringList();
  if (value.typeId() != QMetaType::QVariantList) return std::nullopt;
  QStringList out;
  for (const QVariant &item : value.toList()) {
    if (item.typeId() != QMetaType::QString) return std::nullopt;
    out.append(item.toString());
  }
  return out;
}

template <class E>
E readChoice(const QVariant &value, E fallback) {
  if (value.typeId() != QMetaType::QString) return fallback;
  return SettingsTypes::fromRaw<E>(value.toString()).value_or(fallback);
}

// INI has no boolean type: QSettings writes a bool as "true"/"false" and reads
// the text back. Those two texts are the stored boolean; anything else is not.
bool readBool(const QVariant &value, bool fallback) {
  if (value.typeId() == QMetaType::Bool) return value.toBool();  // not yet re-read from disk
  if (value.typeId() != QMetaType::QString) return fallback;
  const QString text = value.toString();
  if (text == QLatin1String("true")) return true;
  if (text == QLatin1String("false")) return false;
  return fallback;
}

// Recognised tabs in the given order, first occurrence kept. A repeated tab
// would put two buttons with one identity into the tab bar.
QList<PanelTab> parseTabs(const QStringList &raws) {
  QList<PanelTab> tabs;
  for (const QString &raw : raws) {
    std::optional<PanelTab> tab = SettingsTypes::fromRaw<PanelTab>(raw);
    if (tab && !tabs.contains(*tab)) tabs.append(*tab);
  }
  return tabs;
}

// The order with repeats dropped and every unnamed tab appended in the default
// order, so a tab added in a later version shows up at the end.
QList<PanelTab> completeOrder(const QList<PanelTab> &order) {
  QList<PanelTab> out;
  for (PanelTab tab : order) {
    if (!out.contains(tab)) out.append(tab);
  }
  for (PanelTab tab : SettingsTypes::allCases<PanelTab>()) {
    if (!out.contains(tab)) out.append(tab);
  }
  return out;
}

// A set of tabs as a list in declaration order, so equal sets compare equal
// and the stored array does not depend on the order of the clicks.
QList<PanelTab> asTabSet(const QList<PanelTab> &tabs) {
  QList<PanelTab> out;
  for (PanelTab tab : SettingsTypes::allCases<PanelTab>()) {
    if (tabs.contains(tab)) out.append(tab);
  }
  return out;
}

bool disablesEveryTab(const QList<PanelTab> &tabSet) {
  return tabSet.size() >= SettingsTypes::allCases<PanelTab>().size();
}

// --- stored forms -------------------------------------------------------------

// Lists go in as QVariantList: see the header on why not QStringList.
QVariant storedList(const QStringList &items) {
  QVariantList list;
  list.reserve(items.size());
  for (const QString &item : items) list.append(item);
  return list;
}

template <class E>
requires std::is_enum_v<E> QVariant storedForm(E value) { return SettingsTypes::rawValue(value); }
QVariant storedForm(bool value) { return value; }
QVariant storedForm(const QStringList &value) { return storedList(value); }
QVariant storedForm(const QList<PanelTab> &value) { return storedList(SettingsTypes::rawValues(value)); }

}  // namespace

SettingsStore &SettingsStore::shared() {
  static SettingsStore store(defaultFilePath());
  return store;
}

SettingsStore *SettingsStore::create(QQmlEngine *, QJSEngine *) {
  SettingsStore *store = &shared();
  QJSEngine::setObjectOwnership(store, QJSEngine::CppOwnership);
  return store;
}

QString SettingsStore::defaultFilePath() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("orvane"),
                   QStringLiteral("orvane"))
      .fileName();
}

SettingsStore::SettingsStore(const QString &iniPath, QObject *parent)
    : QObject(parent), m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {
  load();
}

SettingsStore::~SettingsStore() = default;

// Each key on its own: a bad value costs only its own field its stored choice.
void SettingsStore::load() {
  auto stored = [this](const char *key) { return m_settings->value(QString::fromLatin1(key)); };
  auto storedTabs = [&](const char *key) {
    return parseTabs(readStringArray(stored(key)).value_or(QStringList{}));
  };

  m_gitFolders = readStringArray(stored(kGitFolders)).value_or(QStringList{});
  m_compactMode = readChoice(stored(kCompactMode), CompactMode::servers);
  m_terminalApp = readChoice(stored(kTerminalApp), TerminalChoice::systemDefault);
  m_keepAwakeAuto = readBool(stored(kKeepAwakeAuto), true);

  // A stored set that disables every tab would leave an empty tab bar; it
  // cannot come from this store, so it is treated as unreadable.
  const QList<PanelTab> disabled = asTabSet(storedTabs(kDisabledTabs));
  m_disabledTabs = disablesEveryTab(disabled) ? QList<PanelTab>{} : disabled;

  m_tabOrder = completeOrder(storedTabs(kTabOrder));
  m_secondEarStyle = readChoice(stored(kSecondEarStyle), SecondEarStyle::badge);
  m_secondEarSide = readChoice(stored(kSecondEarSide), SecondEarSide::left);
  m_displayMode = readChoice(stored(kDisplayMode), NotchDisplayMode::builtin);
}

// The key is written on every assignment, equal or not; only a real change
// notifies. Written first, so an observer that reads the file sees the new value.
template <class T>
void SettingsStore::assign(T &field, const T &value, const char *key, void (SettingsStore::*changed)()) {
  const bool differs = !(field == value);
  field = value;
  write(key, storedForm(field));
  if (differs) Q_EMIT(this->*changed)();
}

// Synced at once so a preference survives a crash or a killed session.
void SettingsStore::write(const char *key, const QVariant &stored) {
  m_settings->setValue(QString::fromLatin1(key), stored);
  m_settings->sync();
}

void SettingsStore::setGitFolders(const QStringList &folders) {
  assign(m_gitFolders, folders, kGitFolders, &SettingsStore::gitFoldersChanged);
}

void SettingsStore::setCompactMode(CompactMode mode) {
  assign(m_compactMode, mode, kCompactMode, &SettingsStore::compactModeChanged);
}

void SettingsStore::setTerminalApp(TerminalChoice choice) {
  assign(m_terminalApp, choice, kTerminalApp, &SettingsStore::terminalAppChanged);
}

void SettingsStore::setKeepAwakeAuto(bool on) {
  assign(m_keepAwakeAuto, on, kKeepAwakeAuto, &SettingsStore::keepAwakeAutoChanged);
}

void SettingsStore::setDisabledTabs(const QList<PanelTab> &tabs) {
  const QList<PanelTab> tabSet = asTabSet(tabs);
  if (disablesEveryTab(tabSet)) return;
  assign(m_disabledTabs, tabSet, kDisabledTabs, &SettingsStore::disabledTabsChanged);
}

void SettingsStore::setTabOrder(const QList<PanelTab> &order) {
  assign(m_tabOrder, completeOrder(order), kTabOrder, &SettingsStore::tabOrderChanged);
}

void SettingsStore::setSecondEarStyle(SecondEarStyle style) {
  assign(m_secondEarStyle, style, kSecondEarStyle, &SettingsStore::secondEarStyleChanged);
}

void SettingsStore::setSecondEarSide(SecondEarSide side) {
  assign(m_secondEarSide, side, kSecondEarSide, &SettingsStore::secondEarSideChanged);
}

void SettingsStore::setDisplayMode(NotchDisplayMode mode) {
  assign(m_displayMode, mode, kDisplayMode, &SettingsStore::displayModeChanged);
}

void SettingsStore::toggleTab(PanelTab tab) {
  QList<PanelTab> next = m_disabledTabs;
  if (next.contains(tab)) {
    next.removeAll(tab);
  } else {
    next.append(tab);
    if (disablesEveryTab(asTabSet(next))) return;  // the last enabled tab stays
  }
  setDisabledTabs(next);
}

void SettingsStore::toggleTab(const QString &tabRaw) {
  if (std::optional<PanelTab> tab = SettingsTypes::fromRaw<PanelTab>(tabRaw)) toggleTab(*tab);
}

void SettingsStore::addGitFolder(const QString &path) {
  QStringList next = m_gitFolders;
  if (!next.contains(path)) next.append(path);
  setGitFolders(next);
}

void SettingsStore::removeGitFolder(const QString &path) {
  QStringList next = m_gitFolders;
  next.removeAll(path);
  setGitFolders(next);
}

void SettingsStore::setCompactModeRaw(const QString &raw) {
  if (auto mode = SettingsTypes::fromRaw<CompactMode>(raw)) setCompactMode(*mode);
}

void SettingsStore::setTerminalAppRaw(const QString &raw) {
  if (auto choice = SettingsTypes::fromRaw<TerminalChoice>(raw)) setTerminalApp(*choice);
}

void SettingsStore::setDisabledTabsRaw(const QStringList &raws) { setDisabledTabs(parseTabs(raws)); }

void SettingsStore::setTabOrderRaw(const QStringList &raws) { setTabOrder(parseTabs(raws)); }

void SettingsStore::setSecondEarStyleRaw(const QString &raw) {
  if (auto style = SettingsTypes::fromRaw<SecondEarStyle>(raw)) setSecondEarStyle(*style);
}

void SettingsStore::setSecondEarSideRaw(const QString &raw) {
  if (auto side = SettingsTypes::fromRaw<SecondEarSide>(raw)) setSecondEarSide(*side);
}

void SettingsStore::setDisplayModeRaw(const QString &raw) {
  if (auto mode = SettingsTypes::fromRaw<NotchDisplayMode>(raw)) setDisplayMode(*mode);
}
