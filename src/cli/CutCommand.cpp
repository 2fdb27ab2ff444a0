#include "CutCommand.h"

#include "Failure.h"
#include "Interruption.h"
#include "LimitHint.h"
#include "OutputFiles.h"
#include "OutsideNote.h"
#include "Picture.h"
#include "RegionsExport.h"
#include "SpriteSets.h"
#include "core/files/DataSheet.h"
#include "core/regions/RegionNames.h"
#include "core/files/DataFile.h"
#include "core/regions/RegionError.h"
#include "Printable.h"
#include "core/cut/IndexedCut.h"
#include "core/cut/OutputPlan.h"
#include "core/files/PictureFile.h"
#include "core/files/RunInputs.h"
#include "fs/AtomicFile.h"
#include "base/FileErrors.h"
#include "image/Limits.h"

#include <cerrno>
#include <iostream>
#include <optional>

namespace palcut::cli {

namespace {

// A written file palcut could not read back is refused: its size would pass
// the reader's caps, which also keep a BMP file within its 32-bit fields. A
// PNG file is read back at 8 bits per pixel, whatever its depth.
void requireReadable(core::Rect frame, int bitsPerPixel, core::PictureFormat format)
{
    const int readBits = format == core::PictureFormat::Png ? 8 : bitsPerPixel;
    const std::string reason = image::tooLargeReason(frame.width, frame.height, readBits);
    if (!reason.empty())
        throw Failure("cannot write the frame: " + reason + " (palcut could not read the file back)");
}

void cut(const CutArgs& args)
{
    // The least the frame can take, known before any work: the depth when it
    // is chosen, otherwise 1 bit per pixel until the colours are counted.
    const core::PictureFormat format = core::formatForName(args.output);
    requireReadable(args.frame, args.choice.keepPalette ? 8 : args.choice.depth.value_or(1), format);
    // Made first, so that an output that may not be written is refused
    // before a large picture is read.
    fs::AtomicFile file(args.output,
                        {args.force ? fs::AtomicFile::Existing::Replace : fs::AtomicFile::Existing::Refuse, true});
    // Only the frame's pixels are read: a small frame of a large sheet costs its own rows.
    const core::PicturePart picture = readEightBitFramePart(args.input, args.frame);
    const core::IndexedCut cutter(picture);
    const core::UsedColors colours = cutter.analyse(args.frame);
    const core::OutputPlan plan = core::planOutput(colours, cutter.firstEntries(), args.choice);
    requireReadable(args.frame, plan.bitsPerPixel, format);
    const image::Bitmap written = cutter.cut(args.frame, plan);
    const int writtenBits = core::writePicture(file, written, format);
    pauseForTest("written");
    file.commit();
    if (const std::string note = outsideNote(args.frame, picture.pictureWidth, picture.pictureHeight, written);
        !note.empty())
        std::cerr << "palcut-cli: note: " << note << "\n";

    // Numbers by to_string: a short run sets up no stream number formatting
    // just for these lines.
    std::cout << "colours: " + std::to_string(colours.colorCount) + "\nbit depth: " + std::to_string(colours.bitDepth) +
            "\nwritten: " + printable(args.output) + ", " + core::bitsPerPixelText(writtenBits) + "\n";
    if (args.map) {
        std::cout << "map (source index -> written index):\n";
        for (std::size_t k = 0; k < plan.sourceIndex.size(); ++k) {
            std::cout << "  " << plan.sourceIndex[k] << " -> " << k;
            if (k == 0 && args.choice.first)
                std::cout << (plan.firstAdded ? " (--first, not in the region)" : " (--first)");
            std::cout << "\n";
        }
    }
}

int cutRegions(const CutArgs& args)
{
    const core::LoadedPicture loaded = loadEightBitPicture(args.input);
    const ExportArgs exportArgs{.directory = args.output,
                                .dataFile = args.dataFile,
                                .choice = args.choice,
                                .format = args.format,
                                .force = args.force,
                                .maxTiles = args.maxTiles};
    const std::string extension = core::extensionOf(args.format.value_or(loaded.format));
    SetRegions read = readSetRegions(args.regions, {.width = loaded.picture.width(),
                                                    .height = loaded.picture.height(),
                                                    .extension = extension,
                                                    .folder = args.output,
                                                    .maxRegions = args.maxTiles});
    const core::SpriteSet set =
        spriteSetOf(loaded.picture, args.regions, std::move(read),
                    setOptionsOf(args.set, args.choice, loaded.picture, args.input, core::SetPalette::File));
    // With --force, the files of regions that the data file replaced listed go too.
    // Read once the run has its turn at the folder, as another run may replace that data file until then.
    std::function<std::vector<std::string>()> stale;
    if (args.force)
        stale = [&] {
            return staleFiles(args.dataFile.empty() ? core::defaultDataFile(args.output, args.input) : args.dataFile,
                              args.output, core::RunInputs({args.input, args.regions}),
                              core::fileNamesOf(set.regions(), extension, args.output));
        };
    core::RegionExport planned = planRegionsExport(loaded, args.input, {}, exportArgs, &set, std::move(stale));
    return writeRegionsExport(planned, exportArgs, args.input);
}

}  // namespace

int runCut(const CutArgs& args)
{
    if (!args.regions.empty())
        return cutRegions(args);
    try {
        cut(args);
    } catch (const base::EFCreateError& failure) {
        // Also the loser of a race with another writer of the same new name.
        if (failure.error() == EEXIST && !args.force)
            throw existingOutputs(args.output, 1);
        throw;
    }
    return 0;
}

}  // namespace palcut::cli
