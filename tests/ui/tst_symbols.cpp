#include "ui/Symbols.h"

#include <QDirIterator>
#include <QFont>
#include <QRegularExpression>
#include <QTest>
#include <QTextLayout>

// Every symbol name the views use has a glyph, and every glyph in the table is
// a real ligature of the installed icon font (one glyph, not its letters).
class TestSymbols : public QObject {
  Q_OBJECT
 private slots:
  void everyViewSymbolIsInTheTable() {
    const QString src = QStringLiteral(ORVANE_SOURCE_DIR "/src");
    // Symbol names appear in QML as Symbols.glyph("name") or as a `symbol: "name"` binding.
    static const QRegularExpression use(
        QStringLiteral("(?:Symbols\\.glyph\\(|symbol:\\s*(?:[^\"\\n]*\\?\\s*)?)\"([a-z][a-z0-9.]*)\""));
    QStringList missing;
    int seen = 0;
    QDirIterator it(src, {"*.qml"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile f(it.next());
      QVERIFY(f.open(QIODevice::ReadOnly));
      const QString text = QString::fromUtf8(f.readAll());
      for (auto m = use.globalMatch(text); m.hasNext();) {
        const QString name = m.next().captured(1);
        ++seen;
        if (!Symbols::table().contains(name)) missing << name;
      }
    }
    QVERIFY2(missing.isEmpty(), qPrintable("no glyph for: " + missing.join(", ")));
    QVERIFY(seen > 0);
  }

  void everyGlyphIsALigatureOfTheFont() {
    const QString family = Symbols::fontFamily();
    QVERIFY2(!family.isEmpty(), "Material Icons font not installed (fonts-material-design-icons-iconfont)");
    QFont font(family);
    font.setPixelSize(24);
    QStringList letters;
    for (const QString &ligature : Symbols::table()) {
      QTextLayout layout(ligature, font);
      layout.beginLayout();
      layout.createLine();
      layout.endLayout();
      int glyphs = 0;
      for (const QGlyphRun &run : layout.glyphRuns()) glyphs += int(run.glyphIndexes().size());
      if (glyphs != 1) letters << ligature;
    }
    QVERIFY2(letters.isEmpty(), qPrintable("not a ligature of the font: " + letters.join(", ")));
  }
};

QTEST_MAIN(TestSymbols)
#include "tst_symbols.moc"
