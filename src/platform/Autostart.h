#pragma once

#include <QString>

// Starting at login through the desktop's autostart folder: the program is
// registered by one entry, $XDG_CONFIG_HOME/autostart/orvane.desktop, whose
// Exec starts it. Nothing about it is stored elsewhere; whether it is enabled
// is read from that file each time.
class Autostart {
 public:
  // configHome: the XDG config folder ($XDG_CONFIG_HOME or ~/.config);
  // program: the absolute path of the program the entry starts.
  Autostart(QString configHome, QString program);

  // The production values: the XDG config folder, and the running program
  // (the installed one when it runs installed).
  static Autostart forThisProgram();

  QString entryPath() const;
  QString program() const { return m_program; }

  // Enabled means: the file exists, is not Hidden, is not switched off by the
  // desktop's own toggle, and its Exec starts this program.
  bool isEnabled() const;
  // Writes or removes the entry. A failure writes one line to the log
  // ("LoginItem: no se pudo registrar — " or "… quitar — " and the reason) and
  // is otherwise ignored: the caller re-reads isEnabled().
  void setEnabled(bool enabled) const;

  // The entry's text for a program.
  static QString entryText(const QString &program);
  // Whether an entry's text enables the program (the rule of isEnabled()).
  static bool enables(const QString &entryText, const QString &program);
  // A path as one word of an Exec line: quoted when it holds a blank or a
  // reserved character, '%' doubled, backslashes escaped for the file.
  static QString execWord(const QString &path);

 private:
  QString m_configHome;
  QString m_program;
};
