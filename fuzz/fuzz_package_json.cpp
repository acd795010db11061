// package.json files of any cloned repository: their scripts, and the
// terminal scripts made to run them.
#include "FuzzSupport.h"
#include "scripts/RunTabRules.h"
#include "scripts/ScriptScanner.h"
#include "scripts/TerminalRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const ScriptScanner::PackageJson json = ScriptScanner::parse(Fuzz::bytes(data, size));
  if (!json.scripts) return 0;
  const TerminalRunner::Shells shells{QStringLiteral("/bin/sh"), QStringLiteral("/bin/sh")};
  for (const PackageScript &script : *json.scripts) {
    const int rank = ScriptScanner::order(script.name);
    Fuzz::require(rank >= 0 && rank <= 6, "a rank from 0 to 6");
    const QStringList words = RunTabRules::command(PackageManager::npm, script.name);
    const std::optional<QString> text = TerminalRunner::scriptText(words, script.name, shells);
    // Only a NUL keeps a script from being written; the command line then
    // holds the name as one quoted word.
    Fuzz::require(text.has_value() == !script.name.contains(QChar(0)), "a script unless there is a NUL");
    if (text)
      Fuzz::require(text->contains(TerminalRunner::quoteWord(script.name)), "the name as one word");
  }
  return 0;
}
