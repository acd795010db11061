#pragma once


#include "platform/Clipboard.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The "copied" feedback of a group of copy buttons: copy() puts the text on
// the clipboard and marks it copied for 1.2 s from that click. A later copy
// takes the mark over at once and the earlier copy's timer then leaves it
// alone, so only the newest text shows "copied" (buttons for the same text
// show it together), and copying the same text again restarts its 1.2 s.
// One instance per view: the mark dies with it. The text reaches the
// clipboard through the program's Clipboard, never directly.

class CopyFeedback : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The text copied less than holdMs ago, or empty.
  Q_PROPERTY(QString copiedText READ copiedText NOTIFY copiedTextChanged)
  // Where the text goes; without one only the mark changes.
  Q_PROPERTY(Clipboard *clipboard READ clipboard WRITE setClipboard NOTIFY clipboardChanged)
 public:
  static constexpr int kHoldMs = 1200;

  explicit CopyFeedback(QObject *parent = nullptr, int holdMs = kHoldMs);

  QString copiedText() const { return m_copiedText; }
  Clipboard *clipboard() const { return m_clipboard; }
  void setClipboard(Clipboard *clipboard);

  Q_INVOKABLE void copy(const QString &text);
  Q_INVOKABLE bool isCopied(const QString &text) const { return !text.isEmpty() && text == m_copiedText; }

 Q_SIGNALS:
  void copiedTextChanged();
  void clipboardChanged();

 private:
  void setCopiedText(const QString &text);

  QString m_copiedText;
  quint64 m_copies = 0;  // which copy the mark belongs to
  QPointer<Clipboard> m_clipboard;
  int m_holdMs;
};
