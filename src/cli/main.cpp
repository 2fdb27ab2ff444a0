#include "CutCommand.h"
#include "InfoCommand.h"
#include "Options.h"
#include "SliceCommand.h"

#include <exception>
#include <iostream>
#include <new>
#include <variant>

namespace {

int fail(const char* message)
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

}  // namespace

int main(int argc, char** argv)
{
    try {
        const palcut::cli::ParsedArguments parsed = palcut::cli::parseArguments(argc, argv);
        if (!parsed.command)
            return parsed.exitStatus;
        return run(*parsed.command);
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    } catch (const std::exception& error) {
        // The BMP library's failures and the commands' own carry the message to show.
        return fail(error.what());
    }
}
