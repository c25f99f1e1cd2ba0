// What the small tool windows over the code view share: where they come up,
// their font (the context menu takes it too) and where the keyboard goes when
// they close.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <span>

class QAbstractItemView;
class QDialog;
class QLineEdit;
class QWidget;

namespace velkaro {

// Shows the box where it covers the least of the view (LeastCoveringPlace),
// raised and active, the keyboard in `field` with its text selected, ready
// for typing. A box already up stays where it is.
void OpenOverView(QDialog& box, const QWidget& view, QLineEdit& field);

// The top left corner for a box framed `frame` on the screen's `screen`
// area, beside or in a corner of the `view` (all global): the place that
// covers the least of the view and of the `others` boxes up, the first such
// of in the view's top right corner, beside it on its right, in its bottom
// right corner, beside it on its left, above it and below it.
QPoint LeastCoveringPlace(QSize frame, const QRect& view, const QRect& screen,
                          std::span<const QRect> others);

// The box (a tool window or a popup menu) is drawn in the window's font, as
// its own controls are, and follows it when it changes: a window of its own
// does not take it by itself.
void UseWindowFont(QWidget& box);

// Brings a list window up, raised and active, the keyboard in its `list` on
// the first row.
void ShowListWindow(QWidget& window, QAbstractItemView& list);

// However the box is closed, the keyboard goes on in the view. The view must
// outlive the box.
void ReturnFocusToViewOnClose(QDialog& box, QWidget& view);

}  // namespace velkaro
