/*
 * Maps each settings enumeration to its stored raw text and, for all but PanelTab, a display
 * label, and lists every case in order; fromRaw in the header searches allCases<E>() comparing
 * rawValue, so a case must appear both in its switch and in its list before a stored value for it
 * can be recognised on load.
 */
#include "core/SettingsTypes.h"

#include <QStringList>

// Every switch below names all cases and has no default branch, so adding a
// case without its texts is a compiler warning.

namespace SettingsTypes {

// Raw texts are the stored INI values and the QML identities; renaming one leaves settings already
// stored under the old text unrecognised, so they load as the default.
QString rawValue(PanelTab tab) {
  switch (tab) {
    case PanelTab::servers:
      return QStringLiteral("servers");
    case PanelTab::run:
      return QStringLiteral("run");
    case PanelTab::network:
      return QStringLiteral("network");
    case PanelTab::claude:
      return QStringLiteral("claude");
    case PanelTab::git:
      return QStringLiteral("git");
    case PanelTab::ssh:
      return QStringLiteral("ssh");
    case PanelTab::focus:
      return QStringLiteral("focus");
  }
  // Reached only for a value outside the named cases, such as an integer cast to PanelTab; the
  // empty result names no case.
  return {};
}

// Declaration order, which is also the order completeOrder appends unnamed tabs in and the order
// asTabSet sorts a tab set by.
template <>
QList<PanelTab> allCases<PanelTab>() {
  return {PanelTab::servers, PanelTab::run, PanelTab::network, PanelTab::claude,
          PanelTab::git,     PanelTab::ssh, PanelTab::focus};
}

// CompactMode shares the texts servers, claude and git with PanelTab; as separate enums,
// fromRaw<CompactMode> and fromRaw<PanelTab> each search only their own cases.
QString rawValue(CompactMode mode) {
  switch (mode) {
    case CompactMode::servers:
      return QStringLiteral("servers");
    case CompactMode::claude:
      return QStringLiteral("claude");
    case CompactMode::git:
      return QStringLiteral("git");
  }
  return {};
}

// Labels are display text and are not part of any stored form, so unlike raw values they can
// change without affecting loading.
QString label(CompactMode mode) {
  switch (mode) {
    case CompactMode::servers:
      return QStringLiteral("Dev servers");
    case CompactMode::claude:
      return QStringLiteral("Claude usage");
    case CompactMode::git:
      return QStringLiteral("Git status");
  }
  return {};
}

template <>
QList<CompactMode> allCases<CompactMode>() {
  return {CompactMode::servers, CompactMode::claude, CompactMode::git};
}

QString rawValue(TerminalChoice choice) {
  switch (choice) {
    // The only case whose raw text differs from its enumerator name, so a mapping built from
    // enumerator names would not produce this text.
    case TerminalChoice::systemDefault:
      return QStringLiteral("default");
    case TerminalChoice::terminal:
      return QStringLiteral("terminal");
    case TerminalChoice::iterm:
      return QStringLiteral("iterm");
    case TerminalChoice::warp:
      return QStringLiteral("warp");
  }
  return {};
}

QString label(TerminalChoice choice) {
  switch (choice) {
    case TerminalChoice::systemDefault:
      return QStringLiteral("Default");
    case TerminalChoice::terminal:
      return QStringLiteral("Terminal");
    case TerminalChoice::iterm:
      return QStringLiteral("iTerm");
    case TerminalChoice::warp:
      return QStringLiteral("Warp");
  }
  return {};
}

template <>
QList<TerminalChoice> allCases<TerminalChoice>() {
  return {TerminalChoice::systemDefault, TerminalChoice::terminal, TerminalChoice::iterm,
          TerminalChoice::warp};
}

QString rawValue(SecondEarStyle style) {
  switch (style) {
    case SecondEarStyle::badge:
      return QStringLiteral("badge");
    case SecondEarStyle::notch:
      return QStringLiteral("notch");
    case SecondEarStyle::island:
      return QStringLiteral("island");
  }
  return {};
}

QString label(SecondEarStyle style) {
  switch (style) {
    case SecondEarStyle::badge:
      return QStringLiteral("Badge");
    case SecondEarStyle::notch:
      return QStringLiteral("Notch");
    case SecondEarStyle::island:
      return QStringLiteral("Island");
  }
  return {};
}

template <>
QList<SecondEarStyle> allCases<SecondEarStyle>() {
  return {SecondEarStyle::badge, SecondEarStyle::notch, SecondEarStyle::island};
}

QString rawValue(SecondEarSide side) {
  switch (side) {
    case SecondEarSide::left:
      return QStringLiteral("left");
    case SecondEarSide::right:
      return QStringLiteral("right");
  }
  return {};
}

QString label(SecondEarSide side) {
  switch (side) {
    case SecondEarSide::left:
      return QStringLiteral("Left");
    case SecondEarSide::right:
      return QStringLiteral("Right");
  }
  return {};
}

template <>
QList<SecondEarSide> allCases<SecondEarSide>() {
  return {SecondEarSide::left, SecondEarSide::right};
}

// builtin is the fallback SettingsStore::load uses when the displayMode value is absent or
// unknown.
QString rawValue(NotchDisplayMode mode) {
  switch (mode) {
    case NotchDisplayMode::builtin:
      return QStringLiteral("builtin");
    case NotchDisplayMode::all:
      return QStringLiteral("all");
  }
  return {};
}

QString label(NotchDisplayMode mode) {
  switch (mode) {
    case NotchDisplayMode::builtin:
      return QStringLiteral("Built-in only");
    case NotchDisplayMode::all:
      return QStringLiteral("All displays");
  }
  return {};
}

template <>
QList<NotchDisplayMode> allCases<NotchDisplayMode>() {
  return {NotchDisplayMode::builtin, NotchDisplayMode::all};
}

}  // namespace SettingsTypes
