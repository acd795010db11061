#include "network/CopyFeedback.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

CopyFeedback::CopyFeedback(QObject *parent, int holdMs) : QObject(parent), m_holdMs(holdMs) {}

void CopyFeedback::setWorkspace(Workspace *workspace) {
  if (m_workspace == workspace) return;
  m_workspace = workspace;
  Q_EMIT workspaceChanged();
}

void CopyFeedback::copy(const QString &text) {
  if (m_workspace) {
    m_workspace->setClipboardText(text);
  } else if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
  }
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
