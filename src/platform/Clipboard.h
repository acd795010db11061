#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

// The clipboard as the views reach it: copy() hands the text to the seam the
// program was built with (the desktop's clipboard in production). Without a
// seam nothing is copied.
class Clipboard : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the panel model")
 public:
  using SetText = std::function<void(const QString &)>;
  explicit Clipboard(SetText setText = {}, QObject *parent = nullptr)
      : QObject(parent), m_setText(std::move(setText)) {}
  Q_INVOKABLE void copy(const QString &text) const {
    if (m_setText) m_setText(text);
  }

 private:
  SetText m_setText;
};
