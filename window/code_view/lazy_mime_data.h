// Text handed to the clipboard, the primary selection or a drag, kept as
// UTF-8 and converted only when a reader asks for it.
#pragma once

#include <QByteArray>
#include <QMimeData>
#include <functional>

namespace velkaro {

// A reader that asks for bytes gets the UTF-8 as it is; one that asks for
// text gets it converted then. Until the first request nothing is made.
class LazyMimeData : public QMimeData {
 public:
  // `source` gives the UTF-8 text at the first request. A rectangular
  // selection is marked as the editor marks it, so that pasting it into the
  // editor keeps its shape.
  LazyMimeData(std::function<QByteArray()> source, bool rectangular);
  // Holds text already taken.
  LazyMimeData(QByteArray utf8, bool rectangular);

  QStringList formats() const override;
  bool hasFormat(const QString& type) const override;

 protected:
  QVariant retrieveData(const QString& type, QMetaType as) const override;

 private:
  mutable std::function<QByteArray()> source_;
  mutable QByteArray utf8_;
  bool rectangular_;
};

}  // namespace velkaro
