#include "tests/window/window_test_support.h"

#include "window/scintilla_code_view.h"

namespace velkaro::test {

std::string StoredText(const ScintillaCodeView& view) {
  const auto length =
      static_cast<std::size_t>(view.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
  std::string text(length + 1, '\0');
  view.SendScintilla(QsciScintillaBase::SCI_GETTEXT, length + 1, text.data());
  text.resize(length);
  return text;
}

}  // namespace velkaro::test
