#pragma once

#include <QtQml/qqmlregistration.h>

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// The enumerations behind the user's choices. Each case's raw value is its
// stored form and its identity (QML reads and writes the raw values), so the
// raw texts must never change; allCases() gives the order in which the
// settings window offers them.
namespace SettingsTypes {
Q_NAMESPACE
QML_ELEMENT

// The panel's tabs, in their default order.
enum class PanelTab { servers, run, network, claude, git, ssh, focus };
Q_ENUM_NS(PanelTab)

// What the idle notch shows.
enum class CompactMode { servers, claude, git };
Q_ENUM_NS(CompactMode)

// Where scripts and SSH connections open. systemDefault is stored as "default"
// (a keyword in C++).
enum class TerminalChoice { systemDefault, terminal, iterm, warp };
Q_ENUM_NS(TerminalChoice)

// Look of the side indicator.
enum class SecondEarStyle { badge, notch, island };
Q_ENUM_NS(SecondEarStyle)

// Side of the side indicator.
enum class SecondEarSide { left, right };
Q_ENUM_NS(SecondEarSide)

// Which displays get a notch window.
enum class NotchDisplayMode { builtin, all };
Q_ENUM_NS(NotchDisplayMode)

QString rawValue(PanelTab tab);
QString rawValue(CompactMode mode);
QString rawValue(TerminalChoice choice);
QString rawValue(SecondEarStyle style);
QString rawValue(SecondEarSide side);
QString rawValue(NotchDisplayMode mode);

QString label(CompactMode mode);
QString label(TerminalChoice choice);
QString label(SecondEarStyle style);
QString label(SecondEarSide side);
QString label(NotchDisplayMode mode);

// Every case of E in declaration order.
template <class E>
QList<E> allCases();
template <>
QList<PanelTab> allCases<PanelTab>();
template <>
QList<CompactMode> allCases<CompactMode>();
template <>
QList<TerminalChoice> allCases<TerminalChoice>();
template <>
QList<SecondEarStyle> allCases<SecondEarStyle>();
template <>
QList<SecondEarSide> allCases<SecondEarSide>();
template <>
QList<NotchDisplayMode> allCases<NotchDisplayMode>();

// The case whose raw value is exactly `raw` (case-sensitive: "Claude" is no
// CompactMode), or nothing.
template <class E>
std::optional<E> fromRaw(const QString &raw) {
  for (E value : allCases<E>()) {
    if (rawValue(value) == raw) return value;
  }
  return std::nullopt;
}

// Raw values of a list, in the list's order.
template <class E>
QStringList rawValues(const QList<E> &values) {
  QStringList out;
  out.reserve(values.size());
  for (E value : values) out.append(rawValue(value));
  return out;
}
}  // namespace SettingsTypes

using SettingsTypes::CompactMode;
using SettingsTypes::NotchDisplayMode;
using SettingsTypes::PanelTab;
using SettingsTypes::SecondEarSide;
using SettingsTypes::SecondEarStyle;
using SettingsTypes::TerminalChoice;
