#pragma once

// Names taken from files of repositories the user cloned (script names,
// folder names, SSH aliases) that a shell would run as code, or split, or read
// as an option, if they reached a command line unquoted. Each payload would
// create a file named PWNED in the folder where it ran.
#include <QList>
#include <QString>

struct HostileName {
  const char *row;
  QString name;    // a script name or an SSH alias
  QString folder;  // a project folder's name
};

inline QList<HostileName> hostileNames() {
  return {
      {"plain", QStringLiteral("dev"), QStringLiteral("app")},
      {"double quotes", QStringLiteral("dev\"; touch PWNED; \""), QStringLiteral("a \"quoted\" folder")},
      {"single quote", QStringLiteral("it's"), QStringLiteral("it's")},
      {"command substitution", QStringLiteral("$(touch PWNED)"), QStringLiteral("$(touch PWNED)")},
      {"backticks", QStringLiteral("`touch PWNED`"), QStringLiteral("`touch PWNED`")},
      {"semicolon", QStringLiteral("a; touch PWNED"), QStringLiteral("b; touch PWNED")},
      {"and-and", QStringLiteral("a && touch PWNED"), QStringLiteral("b && touch PWNED")},
      {"newline", QStringLiteral("line\ntouch PWNED"), QStringLiteral("folder\ntouch PWNED")},
      {"leading dash", QStringLiteral("-x"), QStringLiteral("-rf")},
      {"option lookalike", QStringLiteral("--help"), QStringLiteral("--version")},
      {"unicode and blanks", QStringLiteral("  ünï cödé ▶ 🚀  "), QStringLiteral(" my project ✓ ")},
      {"variables, history, backslash",
       QStringLiteral("$HOME !! \\n \\\\ ${IFS}"), QStringLiteral("$HOME !! \\")},
      {"glob, pipe, redirect", QStringLiteral("* | touch PWNED > x"), QStringLiteral("* ?")},
      {"printf format", QStringLiteral("%s%n%d"), QStringLiteral("%s%n")},
  };
}

// SSH aliases are single words of the config file (blanks, tabs and = split
// them), so their table holds the hostile names that fit in one word.
inline QList<HostileName> hostileAliases() {
  return {
      {"plain", QStringLiteral("web"), {}},
      {"double quotes", QStringLiteral("db\";touch${IFS}PWNED;\""), {}},
      {"single quote", QStringLiteral("it's"), {}},
      {"command substitution", QStringLiteral("$(touch${IFS}PWNED)"), {}},
      {"backticks", QStringLiteral("`touch${IFS}PWNED`"), {}},
      {"semicolon", QStringLiteral("a;touch${IFS}PWNED"), {}},
      {"and-and", QStringLiteral("a&&touch${IFS}PWNED"), {}},
      {"leading dash", QStringLiteral("-oLocalCommand"), {}},
      {"short option", QStringLiteral("-v"), {}},
      {"unicode", QStringLiteral("sérvér-▶"), {}},
  };
}
