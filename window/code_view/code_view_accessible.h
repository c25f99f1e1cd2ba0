// What screen readers see of the code view: editable text with a text
// interface over the editor's own buffer. QScintilla's own accessible counts
// the characters from the start of the text to the caret at every caret
// move; this one converts offsets through the editor's index of UTF-16
// offsets per line, made the first time a reader asks and kept by the editor
// from then on.
#pragma once

namespace velkaro {

// Makes every ScintillaCodeView offer that accessible; once per process.
void InstallCodeViewAccessible();

}  // namespace velkaro
