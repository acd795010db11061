/*
 * The focus timer's three states, registered as a QML-visible enum.
 */
#pragma once

#include <QObject>

namespace FocusPhaseNs {
Q_NAMESPACE
enum class FocusPhase { idle, working, onBreak };
Q_ENUM_NS(FocusPhase)
}  // namespace FocusPhaseNs
using FocusPhaseNs::FocusPhase;
