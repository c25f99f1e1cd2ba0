#include "window/code_view/code_font.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>

namespace velkaro {
namespace {

// As the editor asks for the family: by its name, with no hint.
bool DrawnWithFixedPitch(const QString& family) {
  const QFontMetricsF metrics((QFont(family)));
  return metrics.horizontalAdvance(QLatin1Char('i')) == metrics.horizontalAdvance(QLatin1Char('W'));
}

}  // namespace

QString FixedPitchFamily(const QString& wanted) {
  if (DrawnWithFixedPitch(wanted)) return wanted;
  return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

}  // namespace velkaro
