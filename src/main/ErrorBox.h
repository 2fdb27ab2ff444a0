#pragma once

#include "main/Dialogs.h"

#include <exception>

namespace palcut::main {

// Shows an exception as the program shows every one it does not handle
// itself: any mouse grab is released, then the error box shows its message
// (errorText).
void showException(Dialogs& dialogs, const std::exception& error);

}  // namespace palcut::main
