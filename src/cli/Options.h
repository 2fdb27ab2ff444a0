#pragma once

#include "core/Geometry.h"
#include "core/OutputPlan.h"
#include "core/PictureFile.h"
#include "core/SliceJob.h"

#include <optional>
#include <string>
#include <variant>

namespace palcut::cli {

struct InfoArgs {
    std::string input;
};

struct CutArgs {
    std::string input;
    core::Rect frame;
    std::string output;
    core::OutputChoice choice;
    bool map = false;
    bool force = false;
};

struct SliceArgs {
    std::string input;
    int tileWidth = 0;
    int tileHeight = 0;
    core::Point offset;
    core::Point spacing;
    bool unique = false;
    std::string directory;
    core::OutputChoice choice;
    bool force = false;
    long long maxTiles = core::DefaultMaxTiles;
    std::optional<core::PictureFormat> format;  // of the tiles; none: the picture's own
};

using Command = std::variant<InfoArgs, CutArgs, SliceArgs>;

// Either a command to run, or the exit status when parsing has already finished
// the run: help and version are printed on stdout (status 0), usage errors on
// stderr (status 2).
struct ParsedArguments {
    std::optional<Command> command;
    int exitStatus = 0;
};

ParsedArguments parseArguments(int argc, const char* const* argv);

}  // namespace palcut::cli
