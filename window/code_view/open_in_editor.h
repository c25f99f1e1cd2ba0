// Opens a line of a file in the user's editor, the Unix way where one is
// named: `$VISUAL` or else `$EDITOR`, handed `+LINE PATH`.
#pragma once

#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkaro {

// The program and its arguments that open line `line` of `path`: `visual`
// where it names a program, else `editor`, each split at blanks outside
// double quotes (no shell sees it) and in UTF-8, then `+LINE` and the path's
// own bytes. Nothing when neither names one.
std::optional<std::vector<std::string>> EditorCommand(const QString& visual, const QString& editor,
                                                      std::string_view path, std::size_t line);

// Starts the editor `$VISUAL` or `$EDITOR` names on the line, detached and
// with its arguments as a list (detached_start.h), the path as the walk
// found it, byte for byte; where neither is set, opens the file in the
// system's default application for it. Returns nothing where either
// started, else the error to show the user (UTF-8): the editor and the
// system's reason, or the file as the view shows its name.
std::optional<std::string> OpenInEditor(std::string_view path, std::size_t line);

}  // namespace velkaro
