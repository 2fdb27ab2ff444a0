#pragma once

#include "core/Geometry.h"

#include <optional>
#include <string>
#include <variant>

namespace palcut::cli {

// How a cut-out is written, beyond what the analysis decides on its own.
struct OutputChoice {
    std::optional<int> first;  // source index to put at entry 0 of the compact palette
    std::optional<int> depth;  // 1, 4 or 8 bits per pixel instead of the automatic depth
    bool keepPalette = false;  // 8 bits, the source's whole palette, indices as they are
};

struct InfoArgs {
    std::string input;
};

struct CutArgs {
    std::string input;
    core::Rect frame;
    std::string output;
    OutputChoice choice;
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
    OutputChoice choice;
    bool force = false;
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
