#pragma once

#include <QVariant>
#include <optional>

// Observable fields of the models: a Qt property whose setter compares and
// notifies only on a real change, so a refresh that finds nothing new redraws
// nothing. QML only reads them; what a view may change goes through an
// explicit Q_INVOKABLE action. The declaration ends in the member, so a default can follow:
//   ORV_FIELD(bool, isLoading, setIsLoading) = true;
// Types holding a comma need an alias first (moc and the preprocessor both split on it).
#define ORV_FIELD(Type, name, setter)                                   \
  Q_PROPERTY(Type name READ name NOTIFY name##Changed)                  \
 public:                                                                \
  const Type &name() const { return m_##name; }                         \
  void setter(const Type &value) {                                      \
    if (m_##name == value) return;                                      \
    m_##name = value;                                                   \
    Q_EMIT name##Changed();                                             \
  }                                                                     \
  Q_SIGNAL void name##Changed();                                        \
                                                                        \
 private:                                                               \
  Type m_##name

// The same for a field that may be absent: C++ reads std::optional<Type>, QML
// reads the value or null.
#define ORV_OPTIONAL(Type, name, setter)                                          \
  Q_PROPERTY(QVariant name READ name##Value NOTIFY name##Changed)                \
 public:                                                                          \
  const std::optional<Type> &name() const { return m_##name; }                   \
  QVariant name##Value() const { return m_##name ? QVariant::fromValue(*m_##name) : QVariant(); } \
  void setter(const std::optional<Type> &value) {                                 \
    if (m_##name == value) return;                                                \
    m_##name = value;                                                             \
    Q_EMIT name##Changed();                                                       \
  }                                                                               \
  Q_SIGNAL void name##Changed();                                                  \
                                                                                  \
 private:                                                                         \
  std::optional<Type> m_##name
