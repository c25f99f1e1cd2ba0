// Finding files by their path texts. A path text is a byte string in which
// both backslash and slash separate folders; it is never normalised.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "expansion/file_system.h"
#include "expansion/walk_targets.h"

namespace velkaro {

inline constexpr std::string_view kPathErrorMessage =
    "A path error occured during parsing. Please check that your code "
    "compiles without any file errors in Dream Maker!";

inline bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The longest leading part of the path that ends with a separator, separator
// included. Where the path holds no separator, shows kPathErrorMessage in the
// message box and gives the empty text.
std::string ExtractFolder(std::string_view path, MessageSink& messages);

// Looks for the file at the path as it stands, then at the folder joined with
// the path, then the same two with each ancestor of the folder in turn. Gives
// the first existing file's path text, or nothing once the climb has passed
// the top folder (by then kPathErrorMessage has been shown).
std::optional<std::string> LocateFile(std::string_view path, std::string_view folder,
                                      MessageSink& messages, FileSystem& fs);

}  // namespace velkaro
