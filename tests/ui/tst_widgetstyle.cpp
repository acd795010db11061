/*
 * Checks the colours WidgetStyles gives the round icon button when idle, hovered and disabled,
 * along with the pill fill and the copy button values, under the synthwave palette, comparing
 * alphas within 0.005.
 */
#include "core/ThemeStore.h"
#include "ui/WidgetStyle.h"

#include <QTest>

class TestWidgetStyle : public QObject {
  Q_OBJECT
 private slots:
  // The round action button in its three states.
  void iconButtonStates() {
    const Palette p = Themes::palette(AppTheme::synthwave);
    const QColor tint = p.red();
    // The two flags after the tint are enabled, then hovered, as the disabled case below passes
    // false first.
    const auto idle = WidgetStyles::iconButton(p, tint, true, false);
    QCOMPARE(idle.icon, tint);
    QCOMPARE(idle.fill.rgb(), p.fg().rgb());
    QVERIFY(qAbs(idle.fill.alphaF() - 0.09f) < 0.005f);
    QVERIFY(qAbs(idle.border.alphaF() - 0.1f) < 0.005f);
    const auto hot = WidgetStyles::iconButton(p, tint, true, true);
    // When hovered, the icon takes a fixed dark colour over a fill of the tint at 85 % alpha, with
    // no border.
    QCOMPARE(hot.icon, QColor(22, 22, 30));
    QCOMPARE(hot.fill.rgb(), tint.rgb());
    QVERIFY(qAbs(hot.fill.alphaF() - 0.85f) < 0.005f);
    QCOMPARE(hot.border.alpha(), 0);
    // Disabled looks the same hovered or not.
    const auto off = WidgetStyles::iconButton(p, tint, false, true);
    QCOMPARE(off.icon.rgb(), p.comment().rgb());
    QVERIFY(qAbs(off.icon.alphaF() - 0.5f) < 0.005f);
    QCOMPARE(off.fill.alpha(), 0);
    // The whole struct is compared, so no field of the disabled style may depend on hover.
    QCOMPARE(off, WidgetStyles::iconButton(p, tint, false, false));
  }

  void pillAndCopyButton() {
    // fg at 7 % over the island's black is #111112 (synthwave's fg is #F6F0FF).
    const Palette p = Themes::palette(AppTheme::synthwave);
    // Blends c over an opaque colour with straight alpha, giving the colour a pill shows on black.
    const auto over = [](QColor c, QColor under) {
      const double a = c.alphaF();
      return QColor::fromRgbF(float(c.redF() * a + under.redF() * (1 - a)),
                              float(c.greenF() * a + under.greenF() * (1 - a)),
                              float(c.blueF() * a + under.blueF() * (1 - a)));
    };
    QCOMPARE(over(WidgetStyles::pillFill(p, false), Qt::black).name(), QStringLiteral("#111112"));
    // When hovered, the alpha rises to about 15 %: 0xF6 · 0.15 ≈ 37 = 0x25.
    QCOMPARE(over(WidgetStyles::pillFill(p, true), Qt::black).name(), QStringLiteral("#252426"));
    QCOMPARE(WidgetStyle::copyButton(false).value("text").toString(), QStringLiteral("Copy URL"));
    QCOMPARE(WidgetStyle::copyButton(true).value("text").toString(), QStringLiteral("copied"));
    // Once copied, the button switches its text and takes the current palette's green.
    QCOMPARE(WidgetStyle::copyButton(true).value("color").value<QColor>(), currentPalette().green());
  }
};

QTEST_GUILESS_MAIN(TestWidgetStyle)
#include "tst_widgetstyle.moc"
