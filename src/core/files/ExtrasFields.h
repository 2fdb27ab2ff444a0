#pragma once

// The fields of a sprite set's data file beyond the regions, each read from
// the text the file spells it with, once the reading of the whole file has
// found that text sound JSON (see DataFileReader.cpp).

#include "core/files/DataFileExtras.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace palcut::core::extras {

// The members of a frame and of "meta" that palcut owns; the others are
// carried over.
bool frameOwns(std::string_view key);
bool metaOwns(std::string_view key);

// Adds `key`: `value`, each as the file spells it, to comma-separated members.
void appendMember(std::string& members, std::string_view key, std::string_view value);

// A key as the file spells it, quotes and escapes included, from its
// opening quote.
std::string_view spelling(const char* quote);
// The text of the array or object that starts at `start`, to its closing
// bracket.
std::string_view enclosed(const char* start);

// A frame's "duration" as the file spells it; the fault, without the frame's
// name, when it is none.
std::optional<float> durationOf(std::string_view shown, std::string& fault);
// A frame's "anchor" of the numbers "x" and "y", when it has them; the
// fault, without the frame's name, when it is no pivot.
std::optional<Pivot> pivotOf(std::optional<double> x, std::optional<double> y, std::string& fault);
// The fault of an "anchor" that is no object, as the file spells it.
std::string anchorNotAnObject(std::string_view shown);

// The elements of meta.frameTags, from the array's text. Throws
// TooManyRegions, as soon as it knows, for more than `limit` of them.
std::vector<FrameTag> frameTagsOf(std::string_view array, long long limit);
// The members of the top-level "animations", from the object's text. Throws
// TooManyRegions, as soon as it knows, for more than `limit` animations or
// more than `limit` frame names in all of them together.
std::vector<RawMember> animationMembersOf(std::string_view object, long long limit);

}  // namespace palcut::core::extras
