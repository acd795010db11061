#include "ui/Symbols.h"

#include <QFontDatabase>

const QHash<QString, QString> &Symbols::table() {
  // Material Icons has filled glyphs only: a symbol's outline and filled forms
  // share a glyph, and the views tell such states apart by colour.
  static const QHash<QString, QString> t{
      // tabs
      {"server.rack", "dns"},  // the font's stacked servers
      {"play.fill", "play_arrow"},
      {"wifi", "wifi"},
      {"sparkles", "auto_awesome"},  // three sparkles
      {"arrow.triangle.branch", "call_split"},  // a path forking in two; the font has no git branch
      {"terminal.fill", "terminal"},
      {"timer", "timer"},  // a stopwatch
      // server kinds
      {"bolt.fill", "bolt"},
      {"apps.iphone", "phone_iphone"},
      {"n.square.fill", "web_asset"},  // no lettered square in the font: a web app's window (the kind is a web framework)
      {"hexagon.fill", "hexagon"},
      {"chevron.left.forwardslash.chevron.right", "code"},  // </>
      {"shippingbox.fill", "inventory_2"},  // a box with a lid; the font has no parcel
      {"network", "lan"},  // connected machines
      // status bar and side indicator
      {"exclamationmark.triangle.fill", "warning"},
      {"arrow.down", "arrow_downward"},
      {"arrow.up", "arrow_upward"},
      {"leaf.fill", "eco"},  // a leaf
      {"cup.and.saucer.fill", "coffee"},  // a cup on a saucer
      {"cup.and.saucer", "coffee"},
      // panel and shared widgets
      {"gearshape", "settings"},
      {"magnifyingglass", "search"},
      {"xmark.circle.fill", "cancel"},  // a cross in a filled circle
      {"moon.zzz.fill", "bedtime"},  // the sleeping moon
      // servers tab
      {"clock", "schedule"},  // a clock face
      {"cpu", "memory"},  // the font's processor chip (pins on four sides), whatever its name
      {"memorychip", "developer_board"},  // a board carrying chips, as a memory module is; no memory stick in the font
      {"chevron.right", "chevron_right"},
      {"antenna.radiowaves.left.and.right", "cell_tower"},  // a mast sending waves to both sides
      {"checkmark", "check"},
      {"safari", "explore"},  // the browser's compass
      {"doc.on.doc", "content_copy"},  // two sheets: copy
      {"arrow.up.right", "north_east"},
      // network tab
      {"wifi.slash", "wifi_off"},
      {"globe", "public"},  // the globe
      {"desktopcomputer", "desktop_windows"},  // a monitor on a stand
      {"point.3.filled.connected.trianglepath.dotted", "device_hub"},  // three joined points
      {"point.3.connected.trianglepath.dotted", "device_hub"},
      {"arrow.up.right.square", "open_in_new"},  // an arrow leaving a square
      {"gauge.with.dots.needle.67percent", "speed"},  // a speedometer
      {"bolt", "bolt"},
      // claude tab
      {"arrow.clockwise", "refresh"},
      {"person.crop.circle.badge.questionmark", "no_accounts"},  // no account known; the font has no person with a question mark
      // git tab
      {"tray", "inbox"},  // an empty tray
      {"checkmark.seal.fill", "verified"},  // a check on a seal
      {"xmark.seal.fill", "dangerous"},  // a cross on a badge; `cancel` would read as a cancelled run
      {"circle.dotted", "pending"},  // a run still going: a circle with dots
      {"minus.circle", "remove_circle_outline"},
      {"circle.fill", "circle"},
      {"terminal", "terminal"},
      {"folder", "folder"},
      // focus tab
      {"stop.fill", "stop"},
      {"forward.end.fill", "skip_next"},  // a triangle against a bar
      // settings window
      {"line.3.horizontal", "menu"},  // three lines (here a drag handle; `drag_handle` has two)
      {"checkmark.circle.fill", "check_circle"},
      {"circle", "radio_button_unchecked"},  // an empty ring
      {"plus", "add"},
      {"power", "power_settings_new"},  // the power sign
      {"arrow.triangle.2.circlepath", "sync"},  // two arrows chasing round a circle
      // run and ssh tabs
      {"square.stack.3d.up.slash", "layers_clear"},  // stacked layers struck through
      {"network.slash", "link_off"},  // no connection: a broken link
      {"arrow.right", "arrow_forward"},
      {"square.and.pencil", "edit"},  // a pencil; no pencil on a square in the font
  };
  return t;
}

QString Symbols::glyph(const QString &symbol) { return table().value(symbol, QStringLiteral("help_outline")); }

QString Symbols::fontFamily() {
  static const QString family = [] {
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kFontPath));
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    return families.value(0);
  }();
  return family;
}
