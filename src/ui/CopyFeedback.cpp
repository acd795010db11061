#include "ui/CopyFeedback.h"

#include <QTimer>

CopyFeedback::CopyFeedback(QObject *parent, int holdMs) : QObject(parent), m_holdMs(holdMs) {}

void CopyFeedback::setClipboard(Clipboard *clipboard) {
  if (m_clipboard == clipboard) return;
  m_clipboard = clipboard;
  Q_EMIT clipboardChanged();
}

void CopyFeedback::copy(const QString &text) {
  if (m_clipboard) m_clipboard->copy(text);
  setCopiedText(text);
  // Each copy has its own timer, which clears the mark only while it is still
  // this copy's: a newer copy in the meantime (of any text, the same one
  // included) keeps its full 1.2 s.
  const quint64 copy = ++m_copies;
  QTimer::singleShot(m_holdMs, this, [this, copy] {
    if (copy == m_copies) setCopiedText(QString());
  });
}

void CopyFeedback::setCopiedText(const QString &text) {
  if (m_copiedText == text) return;
  m_copiedText = text;
  Q_EMIT copiedTextChanged();
}
