#pragma once

#include <string>
#include <vector>

namespace palcut::cli::test {

struct CliResult {
    int status = -1;  // exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
};

enum class Stderr { Pipe, Terminal };

// Runs palcut-cli with the arguments and collects what it writes. With
// Stderr::Terminal its stderr is a pseudo-terminal.
CliResult runCli(const std::vector<std::string>& args, Stderr stderrKind = Stderr::Pipe);

}  // namespace palcut::cli::test
