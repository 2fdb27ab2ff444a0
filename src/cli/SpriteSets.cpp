#include "SpriteSets.h"

#include "Failure.h"
#include "LimitHint.h"
#include "Printable.h"
#include "core/files/DataSheet.h"
#include "core/plan/PalettePlan.h"
#include "core/regions/RegionError.h"
#include "core/sprites/Background.h"
#include "fs/FileKind.h"

#include <charconv>
#include <climits>
#include <iostream>
#include <unordered_set>

namespace palcut::cli {

namespace {

std::optional<float> fraction(std::string_view text)
{
    float value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end || !(value >= 0 && value <= 1))
        return std::nullopt;
    return value;
}

core::Pivot pivotOf(const std::string& text)
{
    const std::size_t comma = text.find(',');
    const std::optional<float> x = comma == std::string::npos ? std::nullopt : fraction(text.substr(0, comma));
    const std::optional<float> y = comma == std::string::npos ? std::nullopt : fraction(text.substr(comma + 1));
    if (!x || !y)
        throw Failure("--pivot takes two fractions X,Y within 0-1 (0.5,1 is the bottom centre), not '" + text + "'");
    return {*x, *y};
}

}  // namespace

SetRegions readSetRegions(const std::string& file, const core::DataFileLimits& limits)
{
    SetRegions read;
    try {
        const std::string text = core::readDataFileText(file);
        read.regions = core::readDataFile(text, limits, read.extras);
    } catch (const core::RegionError& failure) {
        throw ShownFailure(printable(file) + ": " + messageOf(failure));
    }
    return read;
}

core::SetOptions setOptionsOf(const SetArgs& args, const core::OutputChoice& choice, const image::Bitmap& picture,
                              const std::string& sheetFile, core::SetPalette palette)
{
    core::SetOptions options;
    options.palette.palette = args.palette.value_or(palette);
    options.palette.colors = args.colors;
    options.palette.first = choice.first;
    if (!args.pivot.empty())
        options.pivot = pivotOf(args.pivot);
    options.cells = args.cells;
    options.allowEmpty = args.allowEmpty;
    options.background = core::defaultBackgroundEntry(picture, choice.first);
    options.ownBase = core::sheetBaseName(sheetFile);
    return options;
}

core::SpriteSet spriteSetOf(const image::Bitmap& picture, const std::string& file, SetRegions read,
                            const core::SetOptions& options)
{
    try {
        return core::SpriteSet(picture, std::move(read.regions), std::move(read.extras), options);
    } catch (const core::EmptyRegions& failure) {
        throw ShownFailure(printable(file) + ": " + failure.what() + "; --allow-empty writes them all the same");
    } catch (const core::RegionError& failure) {
        throw ShownFailure(printable(file) + ": " + failure.what());
    } catch (const core::PlanError& failure) {
        throw Failure(failure.what());
    }
}

std::vector<std::string> staleFiles(const std::string& dataFile, const std::string& folder, const core::RunInputs& inputs,
                                    const std::vector<std::string>& written)
{
    if (!fs::anythingAt(dataFile))
        return {};
    std::vector<core::NamedRegion> listed;
    try {
        listed = core::readDataFile(core::readDataFileText(dataFile), {INT_MAX, INT_MAX, "", folder, LLONG_MAX});
    } catch (const std::exception& failure) {
        std::cerr << "palcut-cli: note: the data file " << printable(dataFile)
                  << " replaced lists no files to remove: " << failure.what() << "\n";
        return {};
    }
    const std::unordered_set<std::string> kept(written.begin(), written.end());
    std::vector<std::string> stale;
    for (core::NamedRegion& region : listed) {
        if (kept.contains(region.name))
            continue;
        const std::string path = folder + "/" + region.name;
        if (const core::RunInputs::Input* input = inputs.find(path))
            std::cerr << "palcut-cli: note: " << printable(input->path)
                      << ", which the data file replaced lists, is kept: this run reads it\n";
        else
            stale.push_back(std::move(region.name));
    }
    return stale;
}

}  // namespace palcut::cli
