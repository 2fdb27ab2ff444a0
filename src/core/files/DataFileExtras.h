#pragma once

#include "core/files/DataFile.h"
#include "core/regions/RegionList.h"

#include <optional>
#include <string>
#include <vector>

namespace palcut::core {

// A member of a JSON object kept as the file spells it, to be written again
// unchanged.
struct RawMember {
    std::string name;  // its key, unescaped, to be compared
    std::string text;  // "key": value, each as the file has it
    // Its value's texts when it is an array of texts alone (an animation's
    // frames by name); none otherwise.
    std::optional<std::vector<std::string>> names{};
};

// One tag of a pixel editor's layout (an element of meta.frameTags).
struct FrameTag {
    std::string text;  // the element as the file has it
    // An object with a "name" text and whole numbers "from" and "to": the
    // frames, by their place in the file, the tag plays.
    bool complete = false;
    std::string name;
    long long from = 0;
    long long to = 0;
    std::string direction = "forward";  // as read
    std::string members;  // its other members, as the file has them, comma-separated
};

// What a frame holds beyond its name and rectangle.
struct FrameExtras {
    // Its "palcut"."palette": the sheet indices of its file's palette when
    // it was written; empty when not given.
    std::vector<int> palette;
    std::string members;  // those palcut does not own, as the file has them, comma-separated
};

// What a data file holds beyond the regions: the fields of a sprite set
// palcut reads, and every member it does not own (of each frame, of "meta",
// at the top level), kept as the file spells them and in their order, so
// that a data file palcut writes again carries them over unchanged. palcut
// owns "frames", "meta"'s "app", "version", "image", "format", "size",
// "scale", "frameTags" and "slices", the top-level "animations" of its own
// animations (those of other names are kept), and of a frame "frame",
// "filename", "rotated", "trimmed", "spriteSourceSize", "sourceSize",
// "anchor", "duration" and "palcut".
struct DataFileExtras {
    // One for each region, in the regions' order; empty when the regions
    // are a pixel editor's slices, whose frames are its animation's.
    std::vector<FrameExtras> frames;
    std::vector<FrameTag> frameTags;
    std::vector<RawMember> animations;  // the members of the top-level "animations" object
    // A top-level "animations" that is no object, as the file spelt it;
    // written again only where palcut writes no "animations" of its own.
    std::string animationsMember;
    std::string metaMembers;  // comma-separated, as the file has them
    std::string topMembers;
};

// The regions of a data file as readDataFile reads them, with the extras
// of a sprite set read in the same pass over the text: each region's pivot
// (its frame's "anchor") and duration, and `extras`. Throws as readDataFile
// does, and then RegionError naming the frame for a "duration" that is no
// number above 0, and for an "anchor" that is no object of numbers "x" and
// "y" within 0 to 1.
std::vector<NamedRegion> readDataFile(const std::string& text, const DataFileLimits& limits, DataFileExtras& extras);

// The extras of a data file whose regions readDataFile read from the same
// text, and each region's pivot and duration, as the reading above gives
// them; throws as it does for a duration or an anchor, RegionError for text
// that is not JSON, and TooManyRegions, as soon as it knows, for more than
// `limit` tags, animations or frame names in the animations.
DataFileExtras readDataFileExtras(const std::string& text, std::vector<NamedRegion>& regions,
                                  long long limit = DefaultMaxTiles);

}  // namespace palcut::core
