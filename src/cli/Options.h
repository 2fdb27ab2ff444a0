#pragma once

#include "core/Geometry.h"
#include "core/Limits.h"
#include "core/cut/OutputPlan.h"
#include "core/files/PictureFile.h"
#include "core/plan/PalettePlan.h"
#include "core/targets/TargetFiles.h"
#include "core/targets/TilePlanning.h"
#include "core/sets/SetPalettes.h"

#include <optional>
#include <string>
#include <variant>

namespace palcut::cli {

struct InfoArgs {
    std::string input;
};

// How regions are exported (by sprites -o and cut --regions).
struct ExportArgs {
    std::string directory;
    std::string dataFile;  // empty: DIR/<base>.json
    core::OutputChoice choice;
    std::optional<core::PictureFormat> format;  // for names without an extension; none: the picture's own
    bool force = false;
    long long maxTiles = core::DefaultMaxTiles;
};

// How the regions of a data file are written as a sprite set (cut --regions, pack).
struct SetArgs {
    std::optional<core::SetPalette> palette;  // none: each file its own (cut), one for all (pack)
    std::optional<int> colors;  // K of --colors
    std::string pivot;  // --pivot X,Y as given: the command checks it, as bad input
    bool cells = false;
    bool allowEmpty = false;
};

struct CutArgs {
    std::string input;
    core::Rect frame;
    std::string output;
    core::OutputChoice choice;
    bool map = false;
    bool force = false;
    // Every region of this data file instead of one frame, written into `output`, a folder.
    std::string regions;
    std::optional<core::PictureFormat> format;
    std::string dataFile;
    long long maxTiles = core::DefaultMaxTiles;
    SetArgs set;  // with --regions
};

struct SpritesArgs {
    std::string input;
    std::optional<long long> background;  // none: the top-left pixel's index
    int minWidth = 1;
    int minHeight = 1;
    int merge = 0;
    std::optional<core::Rect> area;
    bool trim = false;
    ExportArgs exportArgs;  // its directory empty: the data file goes to stdout
    std::string update;  // a data file whose regions are matched to the sprites found, and written again
};

// The regions of a data file packed into one picture, an atlas.
struct PackArgs {
    std::string input;
    std::string regions;
    std::string output;  // the atlas picture
    std::string dataFile;  // empty: beside the atlas, with its base name
    int maxSize = 2048;
    int padding = 0;
    core::OutputChoice choice;
    SetArgs set;
    bool force = false;
    long long maxTiles = core::DefaultMaxTiles;
};

struct SliceArgs {
    std::string input;
    int tileWidth = 0;
    int tileHeight = 0;
    core::Point offset;
    core::Point spacing;
    bool unique = false;
    std::string directory;  // of the tiles; empty: none are written (only the Tiled files)
    core::OutputChoice choice;
    bool force = false;
    long long maxTiles = core::DefaultMaxTiles;
    std::optional<core::PictureFormat> format;  // of the tiles; none: the picture's own
    std::string dataFile;  // the tiles' data file; empty: none
    std::string tiled;  // PREFIX of the Tiled tileset and map; empty: none
};

struct PalettesArgs {
    std::string input;
    // The pieces: the tiles of a grid (tileWidth > 0), or the regions of a data file.
    int tileWidth = 0;
    int tileHeight = 0;
    core::Point offset;
    core::Point spacing;
    std::string regions;
    core::PlanRequest request;
    long long maxTiles = core::DefaultMaxTiles;
};

// tiles: a sheet's tiles converted for a console target, or with --rebuild
// the picture such a conversion's files show.
struct TilesArgs {
    std::string input;  // the sheet, or with `rebuild` the conversion's PREFIX.json
    bool rebuild = false;
    std::string output;  // PREFIX, or with `rebuild` the picture to write
    std::string target;
    std::optional<int> tileWidth;
    std::optional<int> tileHeight;
    std::optional<int> colours;  // the generic target's
    core::TilePlanRequest plan;
    bool flips = true;
    int baseTile = 0;
    core::OutputFormat format = core::OutputFormat::Bin;
    bool force = false;
};

using Command = std::variant<InfoArgs, CutArgs, SliceArgs, SpritesArgs, PalettesArgs, TilesArgs, PackArgs>;

// Either a command to run, or the exit status when parsing has already finished
// the run: help and version are printed on stdout (status 0), usage errors on
// stderr (status 2).
struct ParsedArguments {
    std::optional<Command> command;
    int exitStatus = 0;
};

ParsedArguments parseArguments(int argc, const char* const* argv);

}  // namespace palcut::cli
