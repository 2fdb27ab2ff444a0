#include "core/sets/Animations.h"

#include "core/regions/RegionError.h"
#include "core/regions/RegionNames.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

namespace palcut::core {

const char* directionName(Direction direction)
{
    switch (direction) {
    case Direction::Reverse:
        return "reverse";
    case Direction::Pingpong:
        return "pingpong";
    case Direction::Forward:
        break;
    }
    return "forward";
}

namespace {

// A frame's number and its animation's name, a part of the name it is told from.
struct NumberInName {
    std::string_view animation;
    long long number = 0;
};

std::optional<NumberInName> numberInName(std::string_view name)
{
    if (endsWithPictureExtension(name))
        name.remove_suffix(4);
    const std::size_t split = name.find_last_of("/_");
    if (split == std::string_view::npos || split == 0 || split + 1 == name.size())
        return std::nullopt;
    const std::string_view digits = name.substr(split + 1);
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    NumberInName number{name.substr(0, split)};
    std::from_chars(digits.data(), digits.data() + digits.size(), number.number);
    return number;
}

}  // namespace

std::optional<FrameNumber> frameNumberOf(std::string_view name)
{
    const std::optional<NumberInName> number = numberInName(name);
    if (!number)
        return std::nullopt;
    return FrameNumber{std::string(number->animation), number->number};
}

namespace {

// The frames of one animation as they come: each region's number.
struct Numbered {
    std::size_t region;
    long long number;
};

void checkNumbers(const std::string& animation, std::vector<Numbered>& frames, std::span<const NamedRegion> regions)
{
    std::stable_sort(frames.begin(), frames.end(),
                     [](const Numbered& a, const Numbered& b) { return a.number < b.number; });
    for (std::size_t k = 1; k < frames.size(); ++k) {
        if (frames[k].number == frames[k - 1].number)
            throw RegionError("the animation " + quotedName(animation) + " has frame " +
                              std::to_string(frames[k].number) + " twice: " +
                              quotedName(regions[frames[k - 1].region].name) + " and " +
                              quotedName(regions[frames[k].region].name));
        if (frames[k].number != frames[k - 1].number + 1)
            throw RegionError("the animation " + quotedName(animation) + " has no frame " +
                              std::to_string(frames[k - 1].number + 1) + " (its frames run from " +
                              std::to_string(frames.front().number) + " to " + std::to_string(frames.back().number) +
                              ")");
    }
}

Direction directionOf(const FrameTag& tag)
{
    if (tag.direction == "forward")
        return Direction::Forward;
    if (tag.direction == "reverse")
        return Direction::Reverse;
    if (tag.direction == "pingpong")
        return Direction::Pingpong;
    throw RegionError("the animation " + quotedName(tag.name) + " plays \"forward\", \"reverse\" or \"pingpong\", not " +
                      quotedName(tag.direction));
}

}  // namespace

std::vector<Animation> animationsOf(std::span<const NamedRegion> regions, std::span<const FrameTag> tags,
                                    std::string_view ownBase)
{
    std::unordered_map<std::string_view, const FrameTag*> tagOf;
    for (const FrameTag& tag : tags)
        if (tag.complete)
            tagOf.try_emplace(tag.name, &tag);
    const bool ownNamesPlay = ownBase.empty() || tagOf.contains(ownBase);
    std::vector<std::string_view> names;
    std::unordered_map<std::string_view, std::vector<Numbered>> framesOf;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const std::optional<NumberInName> number = numberInName(regions[i].name);
        if (!number || (!ownNamesPlay && number->animation == ownBase && regions[i].name[ownBase.size()] == '_'))
            continue;
        auto [at, added] = framesOf.try_emplace(number->animation);
        if (added)
            names.push_back(number->animation);
        at->second.push_back({i, number->number});
    }
    std::vector<Animation> animations;
    animations.reserve(names.size());
    for (const std::string_view name : names) {
        std::vector<Numbered>& frames = framesOf[name];
        Animation animation{std::string(name), {}, Direction::Forward};
        checkNumbers(animation.name, frames, regions);
        for (const Numbered& frame : frames)
            animation.frames.push_back(frame.region);
        if (const auto tag = tagOf.find(animation.name); tag != tagOf.end())
            animation.direction = directionOf(*tag->second);
        animations.push_back(std::move(animation));
    }
    return animations;
}

std::vector<std::size_t> setOrder(std::size_t regionCount, std::span<const Animation> animations)
{
    // Each animation takes its place at its first frame in the file.
    std::vector<const Animation*> startsAt(regionCount, nullptr);
    std::vector<bool> inAnimation(regionCount, false);
    for (const Animation& animation : animations) {
        startsAt[*std::min_element(animation.frames.begin(), animation.frames.end())] = &animation;
        for (const std::size_t frame : animation.frames)
            inAnimation[frame] = true;
    }
    std::vector<std::size_t> order;
    order.reserve(regionCount);
    for (std::size_t i = 0; i < regionCount; ++i) {
        if (startsAt[i] != nullptr)
            order.insert(order.end(), startsAt[i]->frames.begin(), startsAt[i]->frames.end());
        else if (!inAnimation[i])
            order.push_back(i);
    }
    return order;
}

}  // namespace palcut::core
