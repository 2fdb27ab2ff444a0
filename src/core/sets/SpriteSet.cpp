#include "core/sets/SpriteSet.h"

#include "core/regions/RegionError.h"
#include "core/regions/RegionNames.h"
#include "core/sprites/Background.h"
#include "core/sprites/Trim.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>
#include <utility>

namespace palcut::core {

namespace {

// "a", "a and b", "a, b and c", the first ten and how many more.
std::string listed(const std::vector<std::string>& names)
{
    constexpr std::size_t Shown = 10;
    std::string text;
    const std::size_t count = std::min(names.size(), Shown);
    for (std::size_t k = 0; k < count; ++k)
        text += (k == 0 ? "" : k + 1 == count && names.size() <= Shown ? " and " : ", ") + names[k];
    if (names.size() > Shown)
        text += " and " + std::to_string(names.size() - Shown) + " more";
    return text;
}

// The frames an animation plays, in order, as PixiJS lists them: a reverse
// one backwards, a pingpong one there and back (0 1 2 1).
std::vector<std::string> playedFrames(const Animation& animation, std::span<const DataFrame> frames)
{
    std::vector<std::size_t> order = animation.frames;
    if (animation.direction == Direction::Reverse)
        std::reverse(order.begin(), order.end());
    if (animation.direction == Direction::Pingpong && order.size() > 2)
        order.insert(order.end(), order.rbegin() + 1, order.rend() - 1);
    std::vector<std::string> names;
    names.reserve(order.size());
    for (const std::size_t frame : order)
        names.push_back(frames[frame].fileName);
    return names;
}

}  // namespace

SpriteSet::SpriteSet(const image::Bitmap& picture, std::vector<NamedRegion> regions, DataFileExtras extras,
                     const SetOptions& options)
    : regions_(std::move(regions)), file_(std::move(extras)), options_(options)
{
    checkPivots();
    animations_ = animationsOf(regions_, file_.frameTags, options_.ownBase);
    putInOrder();
    if (!options_.allowEmpty)
        checkEmpty(picture);
    palettes_ = planSetPalettes(picture, regions_, animations_, options_.palette);
}

void SpriteSet::putInOrder()
{
    placeOf_.resize(regions_.size());
    extras_ = std::move(file_.frames);
    file_.frames.clear();
    // Without animations the order written is the order read: nothing moves.
    if (animations_.empty()) {
        std::iota(placeOf_.begin(), placeOf_.end(), std::size_t(0));
        return;
    }
    const std::vector<std::size_t> order = setOrder(regions_.size(), animations_);
    std::vector<NamedRegion> ordered;
    ordered.reserve(regions_.size());
    std::vector<FrameExtras> extras(regions_.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        placeOf_[order[k]] = k;
        ordered.push_back(std::move(regions_[order[k]]));
        if (order[k] < extras_.size())
            extras[k] = std::move(extras_[order[k]]);
    }
    regions_ = std::move(ordered);
    extras_ = std::move(extras);
    for (Animation& animation : animations_)
        for (std::size_t& frame : animation.frames)
            frame = placeOf_[frame];
}

void SpriteSet::checkPivots() const
{
    const auto inside = [](Pivot p) { return p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1; };
    if (options_.pivot && !inside(*options_.pivot))
        throw RegionError("a pivot lies within 0-1, not " + std::to_string(options_.pivot->x) + "," +
                          std::to_string(options_.pivot->y));
    for (const NamedRegion& region : regions_)
        if (region.pivot && !inside(*region.pivot))
            throw RegionError("the pivot of " + quotedName(region.name) + " lies outside 0-1");
}

void SpriteSet::checkEmpty(const image::Bitmap& picture) const
{
    const Background background(picture, options_.background);
    std::vector<std::string> empty;
    for (const NamedRegion& region : regions_)
        if (!holdsSprite(picture, background, region.rect))
            empty.push_back(quotedName(region.name));
    if (!empty.empty())
        throw EmptyRegions((empty.size() == 1 ? "a region holds only background: " : "regions hold only background: ") +
                           listed(empty));
}

std::vector<OutputPlan> SpriteSet::outputPlans(const OutputChoice& choice) const
{
    std::vector<OutputPlan> plans;
    if (!palettes_)
        return plans;
    plans.reserve(regions_.size());
    for (std::size_t i = 0; i < regions_.size(); ++i) {
        try {
            plans.push_back(setOutputPlan(*palettes_, i, choice));
        } catch (const OutputError& failure) {
            throw OutputError(regions_[i].name + ": " + failure.what());
        }
    }
    return plans;
}

std::vector<FramePlace> SpriteSet::places(std::span<const Rect> written) const
{
    return framePlaces(regions_, written, animations_, options_.pivot, options_.cells);
}

std::vector<DataFrame> SpriteSet::setFrames(std::vector<DataFrame> frames, std::span<const FramePlace> places) const
{
    std::vector<bool> animated(regions_.size(), false);
    for (const Animation& animation : animations_)
        for (const std::size_t frame : animation.frames)
            animated[frame] = true;
    for (std::size_t i = 0; i < frames.size() && i < regions_.size(); ++i) {
        DataFrame& frame = frames[i];
        frame.cell = places[i].cell;
        frame.anchor = places[i].anchor;
        frame.duration = regions_[i].duration;
        if (!frame.duration && animated[i])
            frame.duration = DefaultDuration;
        if (palettes_ && options_.palette.colors)
            frame.subPalette = palettes_->paletteOf[i];
        frame.members = i < extras_.size() ? extras_[i].members : std::string();
    }
    return frames;
}

bool SpriteSet::addsToFrames() const
{
    return options_.pivot || !animations_.empty() || (palettes_ && options_.palette.colors) ||
        std::any_of(extras_.begin(), extras_.end(), [](const FrameExtras& extras) { return !extras.members.empty(); });
}

std::span<const DataFrame> SpriteSet::placed(std::span<const DataFrame> frames, std::vector<DataFrame>& copy) const
{
    // Each frame as RegionExport made it is already as the set writes it.
    if (!addsToFrames())
        return frames;
    std::vector<Rect> whole;
    whole.reserve(regions_.size());
    for (const NamedRegion& region : regions_)
        whole.push_back(region.rect);
    copy = setFrames(std::vector<DataFrame>(frames.begin(), frames.end()), places(whole));
    return copy;
}

std::string SpriteSet::dataText(std::span<const DataFrame> frames, const DataSheet& sheet) const
{
    std::vector<DataFrame> copy;
    return placedDataText(placed(frames, copy), sheet);
}

void SpriteSet::writeDataText(std::span<const DataFrame> frames, const DataSheet& sheet, const TextParts& out) const
{
    std::vector<DataFrame> copy;
    const std::span<const DataFrame> written = placed(frames, copy);
    writeDataFileText(written, sheet, fileSets(written), out);
}

std::string SpriteSet::placedDataText(std::span<const DataFrame> frames, const DataSheet& sheet) const
{
    return dataFileText(frames, sheet, fileSets(frames));
}

std::vector<std::string> SpriteSet::staleAnimations(std::span<const DataFrame> frames) const
{
    if (file_.animations.empty())
        return {};
    std::unordered_set<std::string_view> own;
    for (const Animation& animation : animations_)
        own.insert(animation.name);
    std::unordered_set<std::string_view> written;
    for (const DataFrame& frame : frames)
        written.insert(frame.fileName);
    std::vector<std::string> stale;
    for (const RawMember& member : file_.animations)
        if (!own.contains(member.name) && member.names &&
            !std::all_of(member.names->begin(), member.names->end(),
                         [&](const std::string& name) { return written.contains(name); }))
            stale.push_back(member.name);
    return stale;
}

DataFileSets SpriteSet::fileSets(std::span<const DataFrame> frames) const
{
    DataFileSets sets;
    std::unordered_set<std::string_view> own;
    for (const Animation& animation : animations_) {
        own.insert(animation.name);
        const auto [low, high] = std::minmax_element(animation.frames.begin(), animation.frames.end());
        sets.animations.push_back({animation.name, playedFrames(animation, frames), (long long)*low,
                                   (long long)*high, directionName(animation.direction)});
    }
    const std::vector<std::string> stale = staleAnimations(frames);
    const std::unordered_set<std::string_view> dropped(stale.begin(), stale.end());
    for (const RawMember& member : file_.animations)
        if (!own.contains(member.name) && !dropped.contains(member.name))
            sets.otherAnimations.push_back(member.text);
    for (const FrameTag& tag : file_.frameTags) {
        if (tag.complete && (own.contains(tag.name) || dropped.contains(tag.name)))
            continue;
        sets.otherTags.push_back(tag.text);
        // A tag of other frames follows them to their places, as long as they stay in one run.
        if (!tag.complete || tag.from < 0 || tag.to < tag.from || std::size_t(tag.to) >= placeOf_.size())
            continue;
        const long long from = (long long)placeOf_[std::size_t(tag.from)];
        const long long to = (long long)placeOf_[std::size_t(tag.to)];
        if ((from != tag.from || to != tag.to) && to - from == tag.to - tag.from)
            sets.otherTags.back() = "{\"name\": \"" + tag.name + "\", \"from\": " + std::to_string(from) +
                ", \"to\": " + std::to_string(to) + ", \"direction\": \"" + tag.direction + "\"" +
                (tag.members.empty() ? "" : ", " + tag.members) + "}";
    }
    sets.metaMembers = file_.metaMembers;
    sets.topMembers = file_.topMembers;
    if (sets.animations.empty() && sets.otherAnimations.empty() && !file_.animationsMember.empty())
        sets.topMembers += (sets.topMembers.empty() ? "" : ",") + file_.animationsMember;
    return sets;
}

}  // namespace palcut::core
