#pragma once

#include "core/files/DataFileExtras.h"
#include "core/regions/RegionList.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace palcut::core {

// How an animation plays its frames: first to last, last to first, or to
// the last and back again.
enum class Direction { Forward, Reverse, Pingpong };

// "forward", "reverse", "pingpong", as the data file spells them.
const char* directionName(Direction direction);

// A region's place in an animation, as its name tells it: a last part
// that is a whole number, after '/' or '_' ("walk/0", "walk_12.png"), is
// the frame's number, and what comes before it the animation's name.
struct FrameNumber {
    std::string animation;
    long long number = 0;
};

// None for a name of no animation. A picture file's extension is no part of
// the name; a number of more than nine digits is not taken for one.
std::optional<FrameNumber> frameNumberOf(std::string_view name);

// The frames of regions whose names number them, and how they play.
struct Animation {
    std::string name;
    std::vector<std::size_t> frames;  // the regions, in the order of their numbers
    Direction direction = Direction::Forward;
};

// The animations of the regions, in the order of their first frames, each
// played as the pixel editor's tag of its name says (meta.frameTags; forward
// when there is none). Regions named as palcut names the sprites it finds,
// "<ownBase>_<n>", are no animation unless a tag names it: a sheet's found
// sprites are no walk cycle, and taking out one of them must leave the
// others as they were. Throws RegionError naming the animation for a frame
// number that is missing between its lowest and highest or that two frames
// have, and for a tag of its name whose direction is none of the three.
std::vector<Animation> animationsOf(std::span<const NamedRegion> regions, std::span<const FrameTag> tags = {},
                                    std::string_view ownBase = {});

// The order a sprite set is written in, as the regions' places: the frames
// of each animation together and in the order of their numbers, where its
// first frame is; the other regions where they are. The pixel editor's
// layout names an animation by the places of its first and last frames.
std::vector<std::size_t> setOrder(std::size_t regionCount, std::span<const Animation> animations);

}  // namespace palcut::core
