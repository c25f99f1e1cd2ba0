// Projects mix files in UTF-8 with older files in the Windows code page
// (Windows-1252). A file, or a list entry, whose bytes are all valid UTF-8 is
// shown as UTF-8; any other as Windows-1252, which maps every byte to a
// character (the five it leaves unassigned to their C1 controls), so the
// shown text loses nothing.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace velkaro {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

// Appends the Windows-1252 bytes to `out` as UTF-8.
void AppendWindows1252AsUtf8(std::string_view bytes, std::string& out);

// The bytes as shown by the rule above.
QString DecodeShown(std::string_view bytes);

}  // namespace velkaro
