#include "CutCommand.h"
#include "Failure.h"
#include "InfoCommand.h"
#include "Interruption.h"
#include "LimitHint.h"
#include "Options.h"
#include "PackCommand.h"
#include "PalettesCommand.h"
#include "Printable.h"
#include "SliceCommand.h"
#include "SpritesCommand.h"
#include "TilesCommand.h"
#include "base/FileErrors.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <variant>

namespace {

int fail(const std::string& message)
{
    std::cerr << "palcut-cli: " << palcut::cli::printable(message) << "\n";
    return 1;
}

// The picture a command reads: running out of memory is mostly its doing.
const std::string& inputOf(const palcut::cli::Command& command)
{
    return std::visit([](const auto& args) -> const std::string& { return args.input; }, command);
}

int run(const palcut::cli::Command& command)
{
    using namespace palcut::cli;
    struct Dispatch {
        int operator()(const InfoArgs& args) const { return runInfo(args); }
        int operator()(const CutArgs& args) const { return runCut(args); }
        int operator()(const SliceArgs& args) const { return runSlice(args); }
        int operator()(const SpritesArgs& args) const { return runSprites(args); }
        int operator()(const PalettesArgs& args) const { return runPalettes(args); }
        int operator()(const TilesArgs& args) const { return runTiles(args); }
        int operator()(const PackArgs& args) const { return runPack(args); }
    };
    return std::visit(Dispatch{}, command);
}

int runAll(int argc, char** argv)
{
    std::optional<palcut::cli::Command> command;
    try {
        palcut::cli::ParsedArguments parsed = palcut::cli::parseArguments(argc, argv);
        if (!parsed.command)
            return parsed.exitStatus;
        command = std::move(parsed.command);
        return run(*command);
    } catch (const std::bad_alloc&) {
        return fail(command ? inputOf(*command) + ": out of memory" : "out of memory");
    } catch (const palcut::base::EOSError& error) {
        // The fixed message's first line, then the picture and the system's text.
        const std::string message = error.what();
        const std::size_t lineEnd = message.find("\r\n");
        return fail(message.substr(0, lineEnd) + ": " + (command ? inputOf(*command) + ": " : "") +
                    (lineEnd == std::string::npos ? std::string() : message.substr(lineEnd + 2)));
    } catch (const palcut::base::Exception& error) {
        // The file libraries' fixed message, then what went wrong underneath.
        const std::string& reason = error.reason();
        return fail(reason.empty() ? std::string(error.what()) : error.what() + (": " + reason));
    } catch (const palcut::cli::ShownFailure& failure) {
        std::cerr << "palcut-cli: " << failure.what() << "\n";
        return 1;
    } catch (const std::exception& error) {
        return fail(palcut::cli::messageOf(error));
    }
}

// What was printed must have arrived: a full disk or a closed pipe under
// stdout is a failure like any other.
bool flushStandardOutput()
{
    std::cout.flush();
    errno = 0;
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0 && std::cout.good())
        return true;
    const int error = errno;
    std::cerr << "palcut-cli: cannot write to standard output" << (error != 0 ? ": " : "")
              << (error != 0 ? std::strerror(error) : "") << "\n";
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    // A write past the file size limit (ulimit -f) then fails with EFBIG and
    // is reported and cleaned up like any failed write, instead of the
    // signal ending the process halfway.
    std::signal(SIGXFSZ, SIG_IGN);
    palcut::cli::installInterruptionHandlers();
    const int status = runAll(argc, argv);
    if (!flushStandardOutput())
        return status == 0 ? 1 : status;
    return status;
}
