// Opens a line of a file in the user's editor, the Unix way where one is
// named: `$VISUAL` or else `$EDITOR`, handed `+LINE PATH`.
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>

namespace velkaro {

// The program and its arguments that open line `line` of `path`: `visual`
// where it names a program, else `editor`, each split at blanks outside
// double quotes (no shell sees it), then `+LINE` and the path. Nothing when
// neither names one.
std::optional<QStringList> EditorCommand(const QString& visual, const QString& editor,
                                         const QString& path, std::size_t line);

// Starts the editor `$VISUAL` or `$EDITOR` names on the line, detached and
// with its arguments as a list; where neither is set, opens the file in the
// system's default application for it. Returns whether either started.
bool OpenInEditor(const QString& path, std::size_t line);

}  // namespace velkaro
