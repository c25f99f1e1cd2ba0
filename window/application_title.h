// The application's title, which captions the message box and the error
// report: the platform's default name for a program.
#pragma once

#include <string>
#include <string_view>

namespace velkaro {

// The executable's file name from after its last separator up to its first
// full stop, every character after the first in lower case. Where that leaves
// nothing (a name that starts with a full stop), the title is "Velkaro".
std::string ApplicationTitle(std::string_view executable_path);

}  // namespace velkaro
