// What the small tool windows over the code view share: where they come up
// and where the keyboard goes when they close.
#pragma once

class QDialog;
class QLineEdit;
class QWidget;

namespace velkaro {

// Shows the box at the top right corner of the view, where it covers little
// of the text, raised and active, the keyboard in `field` with its text
// selected, ready for typing.
void OpenOverView(QDialog& box, const QWidget& view, QLineEdit& field);

// The box is drawn in the window's font, as its own controls are, and follows
// it when it changes: a tool window does not take it by itself.
void UseWindowFont(QDialog& box);

// However the box is closed, the keyboard goes on in the view. The view must
// outlive the box.
void ReturnFocusToViewOnClose(QDialog& box, QWidget& view);

}  // namespace velkaro
