#include "TilesCommand.h"

#include "BatchRun.h"
#include "Failure.h"
#include "Interruption.h"
#include "Picture.h"
#include "Printable.h"
#include "core/files/PictureFile.h"
#include "core/files/RunInputs.h"
#include "core/targets/TargetBatch.h"
#include "core/targets/TargetError.h"
#include "core/targets/TargetRebuild.h"
#include "core/targets/TileConversion.h"
#include "fs/AtomicFile.h"

#include <iostream>
#include <string>
#include <vector>

namespace palcut::cli {

namespace {

// The conversion, the picture let go before any file is made.
core::TileConversion converted(const TilesArgs& args, const core::Target& target)
{
    const core::LoadedPicture loaded = loadEightBitPicture(args.input);
    return core::convertTiles(loaded.picture, target, {args.plan, args.flips, args.baseTile});
}

int convert(const TilesArgs& args)
{
    const core::Target target = core::chosenTarget({args.target, args.tileWidth, args.tileHeight, args.colours});
    const core::TargetPrefix prefix = core::targetPrefixOf(args.output);
    const core::TileConversion conversion = converted(args, target);
    for (const std::string& warning : conversion.warnings)
        std::cerr << "palcut-cli: warning: " << warning << "\n";
    core::TargetFileSet files = core::targetFileSet(conversion.arranged, conversion.planned, prefix.name, args.format);
    std::string written;
    for (const core::NamedFile& file : files.files)
        written += printable(prefix.pathOf(file.name)) + ", ";
    written.replace(written.size() - 2, 2, " and ");
    written += printable(prefix.pathOf(files.jsonName));
    const core::OutputBatch batch = core::targetBatch(std::move(files), prefix, waitForOtherRuns());
    if (const int interrupted = runBatch(batch, {"tiles", "file", args.force, {args.input}}))
        return interrupted;
    const core::ArrangedTiles& arranged = conversion.arranged;
    std::cout << "grid: " << arranged.columns << " x " << arranged.rows << " tiles of " << target.tileWidth << " x "
              << target.tileHeight << " from pixel (" << conversion.planned.origin.x << ", "
              << conversion.planned.origin.y << ") for " << target.name << "\n"
              << core::conversionSummary(conversion) << "\n"
              << "written: " << written << "\n";
    return 0;
}

int rebuild(const TilesArgs& args)
{
    const core::PictureFormat format = core::formatForName(args.output);
    // Made first, so that an output that may not be written is refused
    // before the data is read.
    fs::AtomicFile file(args.output,
                        {args.force ? fs::AtomicFile::Existing::Replace : fs::AtomicFile::Existing::Refuse, true});
    core::RunInputs(core::rebuildInputs(args.input)).refuse(file.folder(), file.name(), args.output);
    core::RebuiltTiles rebuilt;
    try {
        rebuilt = core::rebuildTilesFrom(args.input);
    } catch (const core::TargetError& failure) {
        throw Failure(args.input + ": " + failure.what());
    }
    core::writePicture(file, rebuilt.picture, format);
    pauseForTest("written");
    file.commit();
    std::cout << "rebuilt: " << rebuilt.picture.width() << " x " << rebuilt.picture.height() << " pixels, from pixel ("
              << rebuilt.origin.x << ", " << rebuilt.origin.y << ") of the sheet\n"
              << "written: " << printable(args.output) << "\n";
    return 0;
}

}  // namespace

int runTiles(const TilesArgs& args)
{
    return args.rebuild ? rebuild(args) : convert(args);
}

}  // namespace palcut::cli
