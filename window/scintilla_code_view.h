// The code view as a QScintilla editor: plain 8-bit text kept byte for byte,
// shown decoded as UTF-8 (bytes that do not decode are shown as such), fast
// to append to and able to hold hundreds of megabytes.
#pragma once

#include <Qsci/qsciscintillabase.h>

#include <string>

#include "expansion/walk_targets.h"

namespace velkaro {

// Every line is stored with its CR LF, so the editor's length is the byte
// count. Appended lines gather here and reach the editor in chunks; Flush()
// hands over the rest, and a run calls it before each repaint, so the editor
// shows exactly the lines appended so far. The counts include what is still
// gathered and cost O(1). Appends record no undo history.
class ScintillaCodeView : public QsciScintillaBase, public CodeView {
  Q_OBJECT

 public:
  explicit ScintillaCodeView(QWidget* parent);

  void Clear() override;
  void Append(std::string_view line) override;
  std::size_t LineCount() const override;
  std::size_t ByteCount() const override;

  // Hands every gathered line to the editor and puts the caret after the
  // newest line, the view following it.
  void Flush();

 protected:
  // Tab moves the focus on instead of inserting a tab.
  bool focusNextPrevChild(bool next) override;

 private:
  // Replaces the editor's document with a new, empty one.
  void NewDocument();
  void HandOver();
  // Appends to the document without undo history.
  void AppendText(std::string_view text);

  std::string gathered_;
  std::size_t gathered_lines_ = 0;
  // Room reserved in the document, grown geometrically as a run appends.
  std::size_t reserved_ = 0;
};

}  // namespace velkaro
