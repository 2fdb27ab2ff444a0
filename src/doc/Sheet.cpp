#include "doc/Sheet.h"

#include "core/cut/IndexedCut.h"
#include "core/cut/WorkPicture.h"
#include "core/targets/TargetGrid.h"
#include "core/files/DataFile.h"
#include "core/files/DataSheet.h"
#include "base/FileErrors.h"
#include "core/regions/RegionError.h"
#include "core/sprites/Fit.h"
#include "core/sprites/ReadingOrder.h"
#include "core/sets/RegionUpdate.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace palcut::doc {

namespace {

core::Rect pictureRect(const image::Bitmap& picture)
{
    return {0, 0, picture.width(), picture.height()};
}

std::vector<std::string> namesOf(const std::vector<core::NamedRegion>& regions)
{
    std::vector<std::string> names;
    names.reserve(regions.size());
    for (const core::NamedRegion& region : regions)
        names.push_back(region.name);
    return names;
}

std::shared_ptr<core::RegionList> listOf(std::vector<core::NamedRegion> regions)
{
    auto list = std::make_shared<core::RegionList>();
    for (core::NamedRegion& region : regions)
        list->add(std::move(region));
    return list;
}

// A failure's text for people: the message, and what went wrong underneath.
std::string failureText(const std::exception& failure)
{
    const auto* fileError = dynamic_cast<const base::Exception*>(&failure);
    if (fileError == nullptr || fileError->reason().empty())
        return failure.what();
    return std::string(failure.what()) + ": " + fileError->reason();
}

}  // namespace

Sheet::Sheet() : regions_(std::make_shared<core::RegionList>()), stepStart_(edits()), savedRegions_(regions_)
{
    analysis_.written = writtenPalette(analysis_, picture_, keptFirst_);
}

Sheet::Loaded Sheet::load(const std::string& fileName)
{
    core::LoadedPicture loaded = core::loadPicture(fileName);
    if (!core::isWorkPicture(&loaded.picture))
        return {.refused = true, .convertHint = std::move(loaded.convertHint)};
    const bool again = fileName == fileName_;
    seen_ = again ? coloursSeen() : ColoursSeen{};
    picture_ = std::move(loaded.picture);
    fileName_ = fileName;
    format_ = loaded.format;
    palette_ = core::paletteTableOf(picture_);
    keptFirst_.reset();
    Changes changed = Change::Picture | Change::Palette | Change::Written;
    if (current_) {
        current_.reset();
        changed |= Change::CurrentRegion;
    }
    spriteSearch_.background = core::defaultBackgroundEntry(picture_, keptFirst_);
    searched_ = false;
    history_.clear();
    stepStart_ = edits();
    LoadedRegions regions = again ? keepFittingRegions(changed) : readRegionsFile(changed);
    if (analysis_.done)
        changed |= analyse();
    else
        analysis_.written = writtenPalette(analysis_, picture_, keptFirst_);
    return {.changed = changed, .warnings = std::move(loaded.warnings), .regions = std::move(regions)};
}

Sheet::LoadedRegions Sheet::keepFittingRegions(Changes& changed)
{
    core::RegionsInPicture parted = core::partByPicture(regions_->regions(), picture_.width(), picture_.height());
    LoadedRegions loaded{.again = true, .dropped = namesOf(parted.outside)};
    if (!parted.outside.empty()) {
        regions_ = listOf(std::move(parted.inside));
        endStep();
        changed |= Change::Regions;
    }
    return loaded;
}

Sheet::LoadedRegions Sheet::readRegionsFile(Changes& changed)
{
    if (!regions_->empty()) {
        regions_ = std::make_shared<core::RegionList>();
        changed |= Change::Regions;
        stepStart_ = edits();
    }
    savedRegions_ = regions_;
    regionsFileKnown_ = false;
    const std::string file = regionsFile();
    std::error_code missing;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, missing)))
        return {};
    LoadedRegions loaded;
    core::RegionsInPicture parted;
    try {
        parted = readRegions(core::readDataFileText(file));
    } catch (const std::exception& failure) {
        loaded.failure = failureText(failure);
        return loaded;
    }
    loaded.file = file;
    loaded.read = parted.inside.size();
    loaded.dropped = namesOf(parted.outside);
    if (!parted.inside.empty()) {
        regions_ = listOf(std::move(parted.inside));
        endStep();
        changed |= Change::Regions;
    }
    savedRegions_ = regions_;
    regionsFileKnown_ = true;
    return loaded;
}

std::string Sheet::regionsFile() const
{
    return core::defaultDataFile(std::filesystem::path(fileName_).parent_path().string(), fileName_);
}

std::string Sheet::regionsText() const
{
    std::vector<core::DataFrame> frames;
    frames.reserve(regions_->size());
    for (const core::NamedRegion& region : regions_->regions())
        frames.push_back({.fileName = region.name,
                          .rect = region.rect,
                          .palette = std::nullopt,
                          .anchor = region.pivot,
                          .duration = region.duration});
    return core::dataFileText(frames, core::dataSheetOf(fileName_, picture_.width(), picture_.height()));
}

void Sheet::regionsSaved()
{
    savedRegions_ = regions_;
    regionsFileKnown_ = true;
}

bool Sheet::regionsUnsaved() const
{
    return regions_ != savedRegions_ && regions_->regions() != savedRegions_->regions();
}

Changes Sheet::setFrame(core::Rect frame)
{
    if (frame == frame_)
        return {};
    frame_ = frame;
    if (!current_)
        return Change::Frame;
    const core::Rect rect = frame.intersected(pictureRect(picture_));
    if (rect.empty()) {
        current_.reset();
        return Change::Frame | Change::CurrentRegion;
    }
    if (rect == (*regions_)[*current_].rect)
        return Change::Frame;
    changeRegions().setRect(*current_, rect);
    return Change::Frame | Change::Regions;
}

core::RegionList& Sheet::changeRegions()
{
    if (regions_.use_count() > 1)
        regions_ = std::make_shared<core::RegionList>(*regions_);
    return *regions_;
}

template <class Operation>
auto Sheet::regionStep(Operation&& operation)
{
    endStep();
    auto result = operation();
    endStep();
    return result;
}

std::string Sheet::baseName() const
{
    return core::sheetBaseName(fileName_);
}

core::Background Sheet::background() const
{
    return core::Background(picture_, spriteSearch_.background);
}

Changes Sheet::addRegion()
{
    return regionStep([&]() -> Changes {
        const core::Rect rect = frame_.intersected(pictureRect(picture_));
        if (rect.empty())
            return {};
        const std::string name = core::newRegionNames(*regions_, baseName(), 1).front();
        changeRegions().add({name, rect});
        Changes changed = Change::Regions;
        if (current_) {
            current_.reset();
            changed |= Change::CurrentRegion;
        }
        if (frame_ != rect) {
            frame_ = rect;
            changed |= Change::Frame;
        }
        return changed;
    });
}

Changes Sheet::selectRegion(std::optional<std::size_t> index)
{
    return regionStep([&] { return chooseRegion(index); });
}

Changes Sheet::chooseRegion(std::optional<std::size_t> index)
{
    if (index == current_)
        return {};
    current_ = index;
    Changes changed = Change::CurrentRegion;
    if (index && frame_ != (*regions_)[*index].rect) {
        frame_ = (*regions_)[*index].rect;
        changed |= Change::Frame;
    }
    return changed;
}

Changes Sheet::renameRegion(std::size_t index, const std::string& name)
{
    return regionStep([&]() -> Changes {
        if (name.empty() || (*regions_)[index].name == name || regions_->find(name))
            return {};
        changeRegions().rename(index, name);
        return Change::Regions;
    });
}

Changes Sheet::setPivot(std::size_t index, std::optional<core::Pivot> pivot)
{
    return regionStep([&]() -> Changes {
        if ((*regions_)[index].pivot == pivot)
            return {};
        changeRegions().setPivot(index, pivot);
        return Change::Regions;
    });
}

Changes Sheet::removeRegion(std::size_t index)
{
    return regionStep([&]() -> Changes {
        changeRegions().remove(index);
        Changes changed = Change::Regions;
        if (current_ == index) {
            current_.reset();
            changed |= Change::CurrentRegion;
        } else if (current_ && *current_ > index) {
            --*current_;
            changed |= Change::CurrentRegion;
        }
        return changed;
    });
}

Sheet::Found Sheet::findSprites(const core::SpriteSearch& search, bool replace)
{
    std::vector<core::Rect> boxes = core::findSprites(picture_, search);
    spriteSearch_ = search;
    searched_ = true;
    return regionStep([&]() -> Found {
        const std::size_t found = boxes.size();
        if (!replace)
            std::erase_if(boxes, [&](core::Rect box) {
                return std::ranges::any_of(regions_->regions(), [&](const core::NamedRegion& kept) {
                    return !box.intersected(kept.rect).empty();
                });
            });
        if (boxes.empty() && (!replace || regions_->empty()))
            return {{}, found, 0};
        auto regions = std::make_shared<core::RegionList>(replace ? core::RegionList() : *regions_);
        const std::vector<std::string> names = core::newRegionNames(*regions, baseName(), boxes.size());
        for (std::size_t i = 0; i < boxes.size(); ++i)
            regions->add({names[i], boxes[i]});
        regions_ = std::move(regions);
        Changes changed = Change::Regions;
        if (replace && current_) {
            current_.reset();
            changed |= Change::CurrentRegion;
        }
        return {changed, found, boxes.size()};
    });
}

Sheet::ColoursSeen Sheet::coloursSeen() const
{
    std::vector<core::Rect> rects;
    for (const core::NamedRegion& region : regions_->regions())
        rects.push_back(region.rect);
    const core::IndexedCut cutter(picture_);
    const std::vector<core::IndexPresence> presence = cutter.indicesOf(rects);
    ColoursSeen seen;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const core::UsedColors used = cutter.analyse(rects[i], presence[i]);
        SeenColours& colours = seen[(*regions_)[i].name];
        colours.rect = rects[i];
        for (int entry = 0; entry < core::PaletteSize; ++entry)
            if (used.used[std::size_t(entry)] != 0)
                colours.indices.push_back(entry);
    }
    return seen;
}

Sheet::Updated Sheet::updateRegions(const core::SpriteSearch& search)
{
    core::SpriteSearch whole = search;
    whole.area.reset();
    const std::vector<core::Rect> boxes = core::findSprites(picture_, whole);
    spriteSearch_ = whole;
    searched_ = true;
    return regionStep([&]() -> Updated {
        std::vector<std::vector<int>> palettes;
        for (const core::NamedRegion& region : regions_->regions()) {
            const auto seen = seen_.find(region.name);
            palettes.push_back(seen != seen_.end() && seen->second.rect == region.rect ? seen->second.indices
                                                                                       : std::vector<int>{});
        }
        core::RegionUpdate update =
            core::updateRegions(picture_, background(), regions_->regions(), palettes, boxes, baseName());
        Updated updated{{}, boxes.size(), {}};
        if (update.regions != regions_->regions()) {
            regions_ = listOf(update.regions);
            updated.changed = Change::Regions;
            // The current region stays current, and the frame follows it.
            if (current_ && frame_ != (*regions_)[*current_].rect) {
                frame_ = (*regions_)[*current_].rect;
                updated.changed |= Change::Frame;
            }
        }
        updated.update = std::move(update);
        return updated;
    });
}

Changes Sheet::frameSpriteAt(core::Point point)
{
    core::SpriteSearch search = spriteSearch_;
    search.area.reset();
    const std::optional<core::Rect> box = core::spriteAt(picture_, search, point);
    if (!box)
        return {};
    // The sprite of a region makes that region current, as a click on it
    // does; any other box is a frame of its own, which leaves the regions be.
    const std::optional<std::size_t> under = regions_->regionAt(point);
    const std::optional<std::size_t> region = under && (*regions_)[*under].rect == *box ? under : std::nullopt;
    Changes changed;
    if (current_ != region) {
        current_ = region;
        changed |= Change::CurrentRegion;
    }
    return changed | setFrame(*box);
}

Changes Sheet::fitFrame()
{
    return setFrame(core::fit(picture_, background(), frame_));
}

std::pair<Changes, std::size_t> Sheet::fitRegions()
{
    const core::Background ground = background();
    return regionStep([&]() -> std::pair<Changes, std::size_t> {
        std::size_t fitted = 0;
        for (std::size_t i = 0; i < regions_->size(); ++i) {
            const core::Rect rect = core::fit(picture_, ground, (*regions_)[i].rect);
            if (!rect.empty() && rect != (*regions_)[i].rect) {
                changeRegions().setRect(i, rect);
                ++fitted;
            }
        }
        if (fitted == 0)
            return {{}, 0};
        Changes changed = Change::Regions;
        if (current_ && frame_ != (*regions_)[*current_].rect) {
            frame_ = (*regions_)[*current_].rect;
            changed |= Change::Frame;
        }
        return {changed, fitted};
    });
}

core::RegionsInPicture Sheet::readRegions(const std::string& dataText) const
{
    // Names stay as the file writes them, so that the list reads back as it was saved.
    return core::readRegionsFor(dataText,
                                {.width = picture_.width(),
                                 .height = picture_.height(),
                                 .extension = "",
                                 .folder = "",
                                 .maxRegions = core::DefaultMaxTiles});
}

Changes Sheet::setRegions(std::vector<core::NamedRegion> regions)
{
    return regionStep([&]() -> Changes {
        regions_ = listOf(std::move(regions));
        Changes changed = Change::Regions;
        if (current_) {
            current_.reset();
            changed |= Change::CurrentRegion;
        }
        return changed;
    });
}

void Sheet::endStep(int run)
{
    history_.add(stepStart_, edits(), run);
    stepStart_ = edits();
}

void Sheet::viewStep(ViewPlace before, ViewPlace after)
{
    endStep();
    Edits from = edits();
    Edits to = from;
    from.view = before;
    to.view = after;
    history_.add(from, to);
}

Sheet::Undone Sheet::undo()
{
    endStep();
    return restore(history_.undo());
}

Sheet::Undone Sheet::redo()
{
    endStep();
    return restore(history_.redo());
}

Sheet::Undone Sheet::restore(const std::optional<Edits>& edits)
{
    if (!edits)
        return {};
    Changes changed;
    if (edits->frame != frame_) {
        frame_ = edits->frame;
        changed |= Change::Frame;
    }
    if (edits->regions != regions_) {
        regions_ = std::const_pointer_cast<core::RegionList>(edits->regions);
        changed |= Change::Regions;
    }
    if (edits->current != current_) {
        current_ = edits->current;
        changed |= Change::CurrentRegion;
    }
    stepStart_ = this->edits();
    return {changed, edits->view};
}

Changes Sheet::analyse()
{
    analysis_ = doc::analyse(picture_, frame_, keptFirst_);
    return Change::Analysis | Change::Written;
}

Changes Sheet::keepFirst(int index)
{
    keptFirst_ = keptFirst_ == index ? std::nullopt : std::optional<int>(index);
    if (!searched_)
        spriteSearch_.background = core::defaultBackgroundEntry(picture_, keptFirst_);
    analysis_.written = writtenPalette(analysis_, picture_, keptFirst_);
    return Change::Written;
}

Changes Sheet::setTiles(const core::TileSettings& asked)
{
    const core::TileSettings tiles = core::onTargetGrid(asked);
    if (!tiles.layout.valid() || tiles == tiles_)
        return {};
    tiles_ = tiles;
    return Change::Tiles;
}

image::Bitmap Sheet::savedImage() const
{
    return writtenImage(analysis_, picture_);
}

core::SliceRequest Sheet::tilesRequest(const std::string& folder) const
{
    const int width = picture_.width();
    const int height = picture_.height();
    return {.grid = tiles_.layout.over(width, height),
            .area = frame_.empty() ? core::Rect{0, 0, width, height} : frame_,
            .unique = tiles_.skipRepeats,
            .choice = {keptFirst_, std::nullopt, false},
            .folder = folder,
            .name = baseName(),
            .maxTiles = core::DefaultMaxTiles,
            .format = format_,
            .dataFile = core::defaultDataFileName(fileName_),
            .dataInFolder = true,
            .sheet = core::dataSheetOf(fileName_, width, height)};
}

core::RegionExportRequest Sheet::regionsRequest(const std::string& folder) const
{
    return {.regions = regions_->regions(),
            .choice = {keptFirst_, std::nullopt, false},
            .folder = folder,
            .format = format_,
            .maxRegions = core::DefaultMaxTiles,
            .dataFile = core::defaultDataFile(folder, fileName_),
            .sheet = core::dataSheetOf(fileName_, picture_.width(), picture_.height())};
}

}  // namespace palcut::doc
