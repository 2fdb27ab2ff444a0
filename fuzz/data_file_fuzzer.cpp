// libFuzzer entry for the reader of the regions' data file. Every input must
// either give regions that a cut can use, or fail with RegionError; anything
// else (a crash, a sanitizer report, the JSON library's own exception) is a
// finding. Regions read must lie inside the picture, not be empty, be no more
// than the limit, carry names that are already their files' names and stay
// inside the output folder, and come back the same when written as a data
// file and read again. The text is refused as "not JSON" exactly when
// nlohmann-json refuses it too (which takes a NUL byte for the text's end),
// but where it holds a number past what a double holds (see below),
// unless it nests too deep before its first fault. Its sprite set's extras,
// read in the same pass, either give the same regions or fail with
// RegionError, and the set's data file, with what
// palcut does not own carried over as the text spelt it, is JSON that gives
// the same regions, pivots and durations again.

#include "core/files/DataFile.h"
#include "core/files/DataFileExtras.h"
#include "core/regions/RegionError.h"
#include "core/regions/RegionNames.h"
#include "core/sets/SpriteSet.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace palcut;

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

core::DataFileLimits limits()
{
    core::DataFileLimits limits;
    limits.width = 320;
    limits.height = 200;
    limits.extension = ".png";
    limits.folder = "/tmp/regions";
    limits.maxRegions = 64;
    return limits;
}

// Whether the text holds a number past what a double holds (or what looks
// like one, inside a string too: the check is only let off more often).
// Such numbers are refused by palcut in one form and by nlohmann in
// another, so that their verdicts are not compared.
bool holdsNumberPastADouble(const std::string& text)
{
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = text.find_first_of("-0123456789", at);
        if (start == std::string::npos)
            return false;
        std::size_t end = text.find_first_not_of("-+.eE0123456789", start);
        end = end == std::string::npos ? text.size() : end;
        const std::string number = text.substr(start, end - start);
        errno = 0;
        const double value = std::strtod(number.c_str(), nullptr);
        if (errno == ERANGE && std::isinf(value))
            return true;
        at = end;
    }
    return false;
}

// Regions in a set's order, by name, to compare.
std::vector<core::NamedRegion> byName(std::vector<core::NamedRegion> regions)
{
    std::sort(regions.begin(), regions.end(),
              [](const core::NamedRegion& a, const core::NamedRegion& b) { return a.name < b.name; });
    return regions;
}

void checkSet(const std::string& input, std::vector<core::NamedRegion> regions, const core::DataFileLimits& limit)
{
    core::DataFileExtras extras;
    try {
        std::vector<core::NamedRegion> read = core::readDataFile(input, limit, extras);
        require(read.size() == regions.size());
        for (std::size_t i = 0; i < read.size(); ++i)
            require(read[i].name == regions[i].name && read[i].rect == regions[i].rect);
        regions = std::move(read);
    } catch (const core::RegionError&) {
        return;
    }
    static const image::Bitmap picture = image::Bitmap::indexed(8, limit.width, limit.height);
    std::optional<core::SpriteSet> set;
    try {
        set.emplace(picture, regions, std::move(extras), core::SetOptions{.allowEmpty = true});
    } catch (const core::RegionError&) {
        return;
    }
    std::vector<core::DataFrame> frames;
    // As the export hands them on: each with its region's pivot and duration.
    for (const core::NamedRegion& region : set->regions())
        frames.push_back({.fileName = region.name,
                          .rect = region.rect,
                          .palette = std::nullopt,
                          .anchor = region.pivot,
                          .duration = region.duration});
    const std::string text = set->dataText(frames, {"sheet.png", limit.width, limit.height, "0"});
    require(nlohmann::json::accept(text));
    std::vector<core::NamedRegion> again = core::readDataFile(text, limit);
    // The set's own animations come on top of those kept: the default limit.
    (void)core::readDataFileExtras(text, again);
    // An animation's frame without a duration is written with the default one.
    for (core::NamedRegion& region : again)
        if (region.duration == core::DefaultDuration)
            region.duration.reset();
    for (core::NamedRegion& region : regions)
        if (region.duration == core::DefaultDuration)
            region.duration.reset();
    require(byName(again) == byName(regions));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const core::DataFileLimits limit = limits();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const bool json = nlohmann::json::accept(input);
    const bool nul = input.find('\0') != std::string::npos;
    std::vector<core::NamedRegion> regions;
    try {
        regions = core::readDataFile(input, limit);
    } catch (const core::RegionError& refused) {
        const std::string_view message = refused.what();
        // Nesting too deep is told where it passes the depth, before any fault after it.
        if (message.ends_with(" levels deep") || holdsNumberPastADouble(input))
            return 0;
        require(message.starts_with("not JSON: ") ? !json || nul : json);
        return 0;
    }
    require(json || holdsNumberPastADouble(input));
    require(regions.size() <= std::size_t(limit.maxRegions));
    for (const core::NamedRegion& region : regions) {
        const core::Rect r = region.rect;
        require(r.left >= 0 && r.top >= 0 && r.width > 0 && r.height > 0);
        require(std::int64_t(r.left) + r.width <= limit.width && std::int64_t(r.top) + r.height <= limit.height);
    }
    // The names are file names already: naming them again changes none and
    // refuses none.
    const std::vector<std::string> names = core::fileNamesOf(regions, limit.extension, limit.folder);
    require(names.size() == regions.size());
    std::vector<core::DataFrame> frames;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        require(names[i] == regions[i].name);
        frames.push_back({regions[i].name, regions[i].rect, std::nullopt});
    }
    const std::string text = core::dataFileText(frames, {"sheet.png", limit.width, limit.height, "0"});
    require(core::readDataFile(text, limit) == regions);
    checkSet(input, regions, limit);
    return 0;
}
