#include "window/code_view/lazy_mime_data.h"

#include <utility>

namespace velkaro {
namespace {

const QString kPlainText = QStringLiteral("text/plain");
const QString kUtf8Text = QStringLiteral("text/plain;charset=utf-8");
// The editor's own marker of a rectangular selection.
const QString kRectangular = QStringLiteral("text/x-qscintilla-rectangular");

}  // namespace

LazyMimeData::LazyMimeData(std::function<QByteArray()> source, bool rectangular)
    : source_(std::move(source)), rectangular_(rectangular) {}

LazyMimeData::LazyMimeData(QByteArray utf8, bool rectangular)
    : utf8_(std::move(utf8)), rectangular_(rectangular) {}

QStringList LazyMimeData::formats() const {
  QStringList types{kPlainText};
  if (rectangular_) types << kRectangular;
  return types;
}

bool LazyMimeData::hasFormat(const QString& type) const {
  return type == kPlainText || type == kUtf8Text || (rectangular_ && type == kRectangular);
}

QVariant LazyMimeData::retrieveData(const QString& type, QMetaType) const {
  if (type == kRectangular && rectangular_) return QByteArray();
  if (type != kPlainText && type != kUtf8Text) return {};
  if (source_) {
    utf8_ = std::exchange(source_, nullptr)();
  }
  // QMimeData converts the bytes to text, as UTF-8, where text is asked for.
  return utf8_;
}

}  // namespace velkaro
