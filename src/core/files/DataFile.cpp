#include "core/files/DataFile.h"

#include "core/regions/RegionError.h"
#include "core/regions/RegionNames.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace palcut::core {

namespace {

// Objects written keep their keys in the order given, so frames follow the regions.
using Json = nlohmann::ordered_json;

// The value as JSON text; RegionError naming `what` when the text `name`
// in it is not UTF-8, which JSON cannot hold.
std::string dumpOf(const Json& value, const std::string& what, const std::string& name)
{
    try {
        return value.dump();
    } catch (const Json::type_error&) {
        throw RegionError(what + " " + quotedName(name) + " is not UTF-8 text");
    }
}

// The name as a JSON string. Names are nearly always plain, UTF-8 without a
// quote, a backslash or a control character, and go in as they are; others
// are escaped as JSON does.
void appendName(std::string& text, const std::string& name, const std::string& what)
{
    const bool plain =
        std::none_of(name.begin(), name.end(),
                     [](char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; }) &&
        simdjson::validate_utf8(name.data(), name.size());
    if (!plain) {
        text += dumpOf(name, what, name);
        return;
    }
    text += '"';
    text += name;
    text += '"';
}

// The text's length at most, but for names that need escaping: so that it is
// written in one buffer, never moved as it grows.
std::size_t lengthOf(std::span<const DataFrame> frames, const DataSheet& sheet, const DataFileSets& sets)
{
    // The longest frame (numbers of 11 characters, floats of 16) without its
    // names, palette and the members carried over.
    constexpr std::size_t Frame = 400;
    // "meta" but for its names and the members carried over.
    std::size_t length = 512 + 6 * sheet.image.size() + sheet.version.size() + sets.metaMembers.size() +
        sets.topMembers.size();
    for (const DataFrame& frame : frames)
        length += Frame + frame.fileName.size() + (frame.palette ? 4 * frame.palette->size() : 0) +
            (frame.sameAs ? frame.sameAs->size() + 12 : 0) + frame.members.size();
    // Each animation twice: by its frames' names, and as a tag of its places.
    for (const DataAnimation& animation : sets.animations) {
        length += 2 * animation.name.size() + animation.direction.size() + 96;
        for (const std::string& frame : animation.frames)
            length += frame.size() + 4;
    }
    for (const std::string& other : sets.otherAnimations)
        length += other.size() + 3;
    for (const std::string& other : sets.otherTags)
        length += other.size() + 3;
    return length;
}

// The number as JSON writes it.
void appendNumber(std::string& text, int value)
{
    std::array<char, 12> digits{};
    char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    text.append(digits.data(), std::size_t(end - digits.data()));
}

void appendRect(std::string& text, Rect r)
{
    text += "{\"x\":";
    appendNumber(text, r.left);
    text += ",\"y\":";
    appendNumber(text, r.top);
    text += ",\"w\":";
    appendNumber(text, r.width);
    text += ",\"h\":";
    appendNumber(text, r.height);
    text += '}';
}

// The shortest text that reads back as the same float.
void appendFloat(std::string& text, float value)
{
    std::array<char, 32> digits{};
    char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    text.append(digits.data(), std::size_t(end - digits.data()));
}

// A frame's "palcut" object, when it has anything to say.
void appendPalcut(std::string& text, const DataFrame& frame)
{
    if (!frame.palette && !frame.sameAs && !frame.subPalette && !frame.paletteStart)
        return;
    text += ",\"palcut\":{";
    const std::size_t start = text.size();
    const auto key = [&](const char* name) {
        if (text.size() != start)
            text += ',';
        text += name;
    };
    if (frame.palette) {
        key("\"palette\":[");
        for (std::size_t k = 0; k < frame.palette->size(); ++k) {
            if (k != 0)
                text += ',';
            appendNumber(text, (*frame.palette)[k]);
        }
        text += ']';
    }
    if (frame.subPalette) {
        key("\"subPalette\":");
        appendNumber(text, *frame.subPalette);
    }
    if (frame.paletteStart) {
        key("\"paletteStart\":");
        appendNumber(text, *frame.paletteStart);
    }
    if (frame.sameAs) {
        key("\"sameAs\":");
        appendName(text, *frame.sameAs, "the file name");
    }
    text += '}';
}

// A frame's object, compact, its keys in the order engines' files have
// them. Written as text: a document built node by node for each of a
// thousand frames took longer than writing their files did.
void appendFrame(std::string& text, const DataFrame& frame)
{
    const Rect& r = frame.rect;
    text += "{\"frame\":";
    appendRect(text, r);
    text += frame.cell ? ",\"rotated\":false,\"trimmed\":true,\"spriteSourceSize\":"
                       : ",\"rotated\":false,\"trimmed\":false,\"spriteSourceSize\":";
    appendRect(text, frame.cell ? frame.cell->inCell : Rect{0, 0, r.width, r.height});
    text += ",\"sourceSize\":{\"w\":";
    appendNumber(text, frame.cell ? frame.cell->width : r.width);
    text += ",\"h\":";
    appendNumber(text, frame.cell ? frame.cell->height : r.height);
    text += '}';
    if (frame.anchor) {
        text += ",\"anchor\":{\"x\":";
        appendFloat(text, frame.anchor->x);
        text += ",\"y\":";
        appendFloat(text, frame.anchor->y);
        text += '}';
    }
    if (frame.duration) {
        text += ",\"duration\":";
        appendFloat(text, *frame.duration);
    }
    appendPalcut(text, frame);
    if (!frame.members.empty())
        text += ',' + frame.members;
    text += '}';
}

// The top-level "animations" (PixiJS): each animation's frames by name.
void appendAnimations(std::string& text, const DataFileSets& sets)
{
    if (sets.animations.empty() && sets.otherAnimations.empty())
        return;
    text += "\"animations\": {";
    bool first = true;
    for (const DataAnimation& animation : sets.animations) {
        text += first ? "\n\t" : ",\n\t";
        first = false;
        appendName(text, animation.name, "the animation");
        text += ": [";
        for (std::size_t k = 0; k < animation.frames.size(); ++k) {
            if (k != 0)
                text += ", ";
            appendName(text, animation.frames[k], "the file name");
        }
        text += ']';
    }
    for (const std::string& other : sets.otherAnimations) {
        text += first ? "\n\t" : ",\n\t";
        first = false;
        text += other;
    }
    text += "\n},\n";
}

// meta.frameTags, a pixel editor's animations by the places of their frames.
std::string frameTagsText(const DataFileSets& sets)
{
    if (sets.animations.empty() && sets.otherTags.empty())
        return {};
    std::string text = ",\"frameTags\":[";
    bool first = true;
    for (const DataAnimation& animation : sets.animations) {
        text += first ? "\n\t" : ",\n\t";
        first = false;
        const Json tag{{"name", animation.name},
                       {"from", animation.from},
                       {"to", animation.to},
                       {"direction", animation.direction}};
        text += dumpOf(tag, "the animation", animation.name);
    }
    for (const std::string& other : sets.otherTags) {
        text += first ? "\n\t" : ",\n\t";
        first = false;
        text += other;
    }
    return text + "\n]";
}

}  // namespace

std::string dataFileText(std::span<const DataFrame> frames, const DataSheet& sheet)
{
    return dataFileText(frames, sheet, DataFileSets{});
}

std::string dataFileText(std::span<const DataFrame> frames, const DataSheet& sheet, const DataFileSets& sets)
{
    std::string text;
    text.reserve(lengthOf(frames, sheet, sets));
    text += "{\"frames\": {";
    for (std::size_t i = 0; i < frames.size(); ++i) {
        text += i == 0 ? "\n\t" : ",\n\t";
        appendName(text, frames[i].fileName, "the file name");
        text += ": ";
        appendFrame(text, frames[i]);
    }
    text += frames.empty() ? "},\n" : "\n},\n";
    appendAnimations(text, sets);
    const Json meta{{"app", "palcut"},
                    {"version", sheet.version},
                    {"image", sheet.image},
                    {"format", "I8"},
                    {"size", {{"w", sheet.width}, {"h", sheet.height}}},
                    {"scale", "1"}};
    std::string metaText = dumpOf(meta, "the sheet's name", sheet.image);
    metaText.pop_back();
    metaText += frameTagsText(sets);
    if (!sets.metaMembers.empty())
        metaText += ',' + sets.metaMembers;
    text += "\"meta\": " + metaText + "}";
    if (!sets.topMembers.empty())
        text += ",\n" + sets.topMembers;
    text += "\n}\n";
    return text;
}

}  // namespace palcut::core
