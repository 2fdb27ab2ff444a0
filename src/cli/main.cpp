#include "CutCommand.h"
#include "InfoCommand.h"
#include "Interruption.h"
#include "Options.h"
#include "SliceCommand.h"
#include "image/FileErrors.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <variant>

namespace {

int fail(const std::string& message)
{
    std::cerr << "palcut-cli: " << message << "\n";
    return 1;
}

int run(const palcut::cli::Command& command)
{
    using namespace palcut::cli;
    struct Dispatch {
        int operator()(const InfoArgs& args) const { return runInfo(args); }
        int operator()(const CutArgs& args) const { return runCut(args); }
        int operator()(const SliceArgs& args) const { return runSlice(args); }
    };
    return std::visit(Dispatch{}, command);
}

int runAll(int argc, char** argv)
{
    try {
        const palcut::cli::ParsedArguments parsed = palcut::cli::parseArguments(argc, argv);
        if (!parsed.command)
            return parsed.exitStatus;
        return run(*parsed.command);
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    } catch (const palcut::image::Exception& error) {
        // The file libraries' fixed message, then what went wrong underneath.
        const std::string& reason = error.reason();
        return fail(reason.empty() ? std::string(error.what()) : error.what() + (": " + reason));
    } catch (const std::exception& error) {
        return fail(error.what());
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
