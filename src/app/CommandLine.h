#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace palcut::app {

// Whether Qt has yet taken its own options (-platform, -style, …) out of the
// command line.
enum class QtOptions { Present, Removed };

struct StartOptions {
    // Set when the command line has already finished the run: the exit status.
    std::optional<int> exitStatus;
    // The picture to open at start-up, as given; empty for none.
    std::string file;
};

// Reads palcut's command line. --help and --version print on `out` and finish
// the run with status 0. They need no display, so they are looked for before
// Qt starts, while Qt's options are still present and nothing else is judged.
// Once Qt has taken its options out, an unknown option is a usage error (on
// `err`, status 2), and of several pictures the first is opened and `err` says
// so.
StartOptions readCommandLine(int argc, const char* const* argv, QtOptions qt, std::ostream& out, std::ostream& err);

}  // namespace palcut::app
