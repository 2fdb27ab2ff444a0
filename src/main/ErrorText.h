#pragma once

#include <string>
#include <string_view>

namespace palcut::main {

// The text of the error box: the message, with "." appended when it is not
// empty and its last character (UTF-8; a multi-byte character counts as one)
// has a code greater than that of ".".
std::string errorText(std::string_view message);

// The application's title from the program's path as started: the file name
// without its folder, cut before its first ".", with every letter after the
// first in lower case (ASCII letters; others have no case to change here).
std::string applicationTitle(std::string_view programPath);

}  // namespace palcut::main
