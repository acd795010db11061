// SVG path data, as the brand marks carry it.
#include <QPainterPath>
#include <QString>

#include "FuzzSupport.h"
#include "ui/brand/SVGPath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString d = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
  const QPainterPath path = SVGPath::build(d);
  Fuzz::require(path.fillRule() == Qt::WindingFill, "filled with the non-zero rule");
  path.boundingRect();
  return 0;
}
