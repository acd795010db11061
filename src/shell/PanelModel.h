#pragma once

#include "claude/ClaudeStore.h"
#include "core/ObservableField.h"
#include "focus/FocusStore.h"
#include "git/GitStore.h"
#include "network/NetworkStore.h"
#include "platform/Clipboard.h"
#include "scripts/ScriptsStore.h"
#include "servers/ServersStore.h"
#include "ssh/SSHStore.h"
#include "tunnels/TunnelsStore.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The panel as the windows and views see it: one store per feature, and the
// few figures that belong to the whole panel (expansion, the first pass,
// keep-awake). The application's root model derives from it and drives it;
// the windows never see more than this.
class PanelModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("created once by the application")

  Q_PROPERTY(ServersStore *servers READ servers CONSTANT)
  Q_PROPERTY(TunnelsStore *tunnels READ tunnels CONSTANT)
  Q_PROPERTY(NetworkStore *network READ network CONSTANT)
  Q_PROPERTY(ClaudeStore *claude READ claude CONSTANT)
  Q_PROPERTY(FocusStore *focus READ focus CONSTANT)
  Q_PROPERTY(ScriptsStore *scripts READ scripts CONSTANT)
  Q_PROPERTY(SSHStore *ssh READ ssh CONSTANT)
  Q_PROPERTY(GitStore *git READ git CONSTANT)
  Q_PROPERTY(Clipboard *clipboard READ clipboard CONSTANT)
  Q_PROPERTY(bool keepAwakeActive READ keepAwakeActive NOTIFY keepAwakeActiveChanged)
  Q_PROPERTY(QString keepAwakeReason READ keepAwakeReason NOTIFY keepAwakeReasonChanged)

  ORV_FIELD(bool, isExpanded, setIsExpandedField) = false;
  // True until the first refresh pass is done.
  ORV_FIELD(bool, isLoading, setIsLoading) = true;
  // The user's own keep-awake request (the button).
  ORV_FIELD(bool, keepAwakeManual, setKeepAwakeManual) = false;

 public:
  ServersStore *servers() const { return m_serversStore; }
  TunnelsStore *tunnels() const { return m_tunnelsStore; }
  NetworkStore *network() const { return m_networkStore; }
  ClaudeStore *claude() const { return m_claudeStore; }
  FocusStore *focus() const { return m_focusStore; }
  ScriptsStore *scripts() const { return m_scriptsStore; }
  SSHStore *ssh() const { return m_sshStore; }
  GitStore *git() const { return m_gitStore; }
  Clipboard *clipboard() const { return m_clipboard; }

  bool keepAwakeActive() const { return m_keepAwakeActive; }
  QString keepAwakeReason() const { return m_keepAwakeReason; }

  // Hover opens and closes the panel; opening starts one extra refresh pass.
  Q_INVOKABLE virtual void setExpanded(bool expanded) { setIsExpandedField(expanded); }
  Q_INVOKABLE virtual void toggleKeepAwake() { setKeepAwakeManual(!m_keepAwakeManual); }

 Q_SIGNALS:
  void keepAwakeActiveChanged();
  void keepAwakeReasonChanged();

 protected:
  // The stores are made by the derived model (children of it) before any
  // view reads them.
  using QObject::QObject;
  // The keep-awake figures the views show, each notifying only when it changed.
  void showKeepAwake(bool active, const QString &reason);

  ServersStore *m_serversStore = nullptr;
  TunnelsStore *m_tunnelsStore = nullptr;
  NetworkStore *m_networkStore = nullptr;
  ClaudeStore *m_claudeStore = nullptr;
  FocusStore *m_focusStore = nullptr;
  ScriptsStore *m_scriptsStore = nullptr;
  SSHStore *m_sshStore = nullptr;
  GitStore *m_gitStore = nullptr;
  Clipboard *m_clipboard = nullptr;

 private:
  bool m_keepAwakeActive = false;
  QString m_keepAwakeReason;
};
