#include "ui/Symbols.h"

#include <QFontDatabase>

const QHash<QString, QString> &Symbols::table() {
  static const QHash<QString, QString> t{
      // tabs
      {"server.rack", "dns"},
      {"play.fill", "play_arrow"},
      {"wifi", "wifi"},
      {"sparkles", "auto_awesome"},
      {"arrow.triangle.branch", "call_split"},
      {"terminal.fill", "terminal"},
      {"timer", "timer"},
      // server kinds
      {"bolt.fill", "flash_on"},
      {"apps.iphone", "phone_iphone"},
      {"n.square.fill", "web_asset"},
      {"hexagon.fill", "hexagon"},
      {"chevron.left.forwardslash.chevron.right", "code"},
      {"shippingbox.fill", "inventory_2"},
      {"network", "lan"},
      // status bar and side indicator
      {"exclamationmark.triangle.fill", "warning"},
      {"arrow.down", "arrow_downward"},
      {"arrow.up", "arrow_upward"},
      {"leaf.fill", "eco"},
      {"cup.and.saucer.fill", "local_cafe"},
      {"cup.and.saucer", "free_breakfast"},
      // panel and shared widgets
      {"gearshape", "settings"},
      {"magnifyingglass", "search"},
      {"xmark.circle.fill", "cancel"},
      {"moon.zzz.fill", "bedtime"},
      // servers tab
      {"clock", "schedule"},
      {"cpu", "memory"},
      {"memorychip", "sd_storage"},
      {"chevron.right", "chevron_right"},
      {"antenna.radiowaves.left.and.right", "wifi_tethering"},
      {"checkmark", "check"},
      {"safari", "explore"},
      {"doc.on.doc", "content_copy"},
      {"arrow.up.right", "call_made"},
      // network tab
      {"wifi.slash", "wifi_off"},
      {"globe", "public"},
      {"desktopcomputer", "desktop_windows"},
      {"point.3.filled.connected.trianglepath.dotted", "hub"},
      {"point.3.connected.trianglepath.dotted", "device_hub"},
      {"arrow.up.right.square", "open_in_new"},
      {"gauge.with.dots.needle.67percent", "speed"},
      {"bolt", "bolt"},
      // claude tab
      {"arrow.clockwise", "refresh"},
      {"person.crop.circle.badge.questionmark", "person_search"},
      // git tab
      {"tray", "inbox"},
      {"checkmark.seal.fill", "verified"},
      {"xmark.seal.fill", "cancel"},
      {"circle.dotted", "hourglass_empty"},
      {"minus.circle", "remove_circle_outline"},
      {"circle.fill", "fiber_manual_record"},
      {"terminal", "terminal"},
      {"folder", "folder"},
      // focus tab
      {"stop.fill", "stop"},
      {"forward.end.fill", "skip_next"},
      // settings window
      {"line.3.horizontal", "drag_handle"},
      {"checkmark.circle.fill", "check_circle"},
      {"circle", "radio_button_unchecked"},
      {"plus", "add"},
      {"power", "power_settings_new"},
      {"arrow.triangle.2.circlepath", "sync"},
      // run and ssh tabs
      {"square.stack.3d.up.slash", "layers_clear"},
      {"network.slash", "link_off"},
      {"arrow.right", "arrow_forward"},
      {"square.and.pencil", "edit"},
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
