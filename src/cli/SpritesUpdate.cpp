#include "SpritesUpdate.h"

#include "Interruption.h"
#include "Printable.h"
#include "SpriteSets.h"
#include "base/Counted.h"
#include "core/files/DataSheet.h"
#include "core/regions/RegionExport.h"
#include "core/regions/RegionNames.h"
#include "core/sets/RegionUpdate.h"
#include "core/sprites/Background.h"
#include "fs/AtomicFile.h"

#include <iostream>
#include <string_view>

namespace palcut::cli {

namespace {

// The regions by the names of their files, the first ten.
std::string namesOf(const core::RegionUpdate& update, const std::vector<std::size_t>& which,
                    const std::string& extension)
{
    std::string text;
    constexpr std::size_t Shown = 10;
    for (std::size_t k = 0; k < which.size() && k < Shown; ++k)
        text += (k == 0 ? "" : ", ") + core::quotedName(core::fileNameOf(update.regions[which[k]].name, extension));
    if (which.size() > Shown)
        text += " and " + std::to_string(which.size() - Shown) + " more";
    return text;
}

// The set's data file of the frames at `path`, written in parts as it is
// made and put in place whole.
void writeDataFile(const std::string& path, const core::SpriteSet& set, const core::RegionExport& planned)
{
    fs::AtomicFile file(path, {fs::AtomicFile::Existing::Replace, true});
    set.writeDataText(planned.frames(), planned.sheet(), [&file](std::string_view part) {
        file.write(std::span(reinterpret_cast<const std::uint8_t*>(part.data()), part.size()));
    });
    pauseForTest("written");
    file.commit();
}

}  // namespace

int updateRegionsFile(const core::LoadedPicture& loaded, const SpritesArgs& args, int background,
                      const std::vector<core::Rect>& sprites)
{
    const image::Bitmap& picture = loaded.picture;
    const ExportArgs& out = args.exportArgs;
    const std::string extension = core::extensionOf(out.format.value_or(loaded.format));
    SetRegions read = readSetRegions(args.update, {.width = picture.width(),
                                                   .height = picture.height(),
                                                   .extension = extension,
                                                   .folder = "",
                                                   .maxRegions = out.maxTiles});
    std::vector<std::vector<int>> palettes;
    for (const core::FrameExtras& frame : read.extras.frames)
        palettes.push_back(frame.palette);
    const core::RegionUpdate update =
        core::updateRegions(picture, core::Background(picture, background), std::move(read.regions), palettes,
                            sprites, core::sheetBaseName(args.input));

    core::SetOptions options;
    options.allowEmpty = true;
    options.background = background;
    options.ownBase = core::sheetBaseName(args.input);
    const core::SpriteSet set = spriteSetOf(picture, args.update, {update.regions, std::move(read.extras)}, options);
    core::DataSheet sheet = core::dataSheetOf(args.input, picture.width(), picture.height());
    sheet.image = core::imageNameFor(args.update, args.input);
    core::RegionExportRequest request{.regions = set.regions(),
                                      .choice = out.choice,
                                      .format = out.format.value_or(loaded.format),
                                      .maxRegions = out.maxTiles,
                                      .sheet = sheet};
    const core::RegionExport planned(picture, std::move(request));
    writeDataFile(args.update, set, planned);

    std::cout << "found: " << base::counted(static_cast<long long>(sprites.size()), "sprite") << "\n";
    const std::size_t kept = update.regions.size() - update.added.size() - update.moved.size();
    std::cout << "in place: " << base::counted(static_cast<long long>(kept), "region")
              << ", moved: " << update.moved.size() << (update.moved.empty() ? "" : " (" + namesOf(update, update.moved, extension) + ")")
              << ", new: " << update.added.size() << (update.added.empty() ? "" : " (" + namesOf(update, update.added, extension) + ")")
              << "\nupdated: " << printable(args.update) << "\n";
    if (!update.leftOnBackground.empty())
        std::cerr << "palcut-cli: left on background, kept as they were: " << namesOf(update, update.leftOnBackground, extension)
                  << "\n";
    return 0;
}

}  // namespace palcut::cli
