#include "core/files/DataFile.h"

#include "core/regions/RegionError.h"
#include "core/regions/RegionNames.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <functional>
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
std::string dumpOf(const Json& value, std::string_view what, const std::string& name)
{
    try {
        return value.dump();
    } catch (const Json::type_error&) {
        throw RegionError(std::string(what) + " " + quotedName(name) + " is not UTF-8 text");
    }
}

// Names are nearly always plain, UTF-8 without a quote, a backslash or a
// control character, and go in as they are; others are escaped as JSON does.
bool isPlain(const std::string& name)
{
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; }) &&
        simdjson::validate_utf8(name.data(), name.size());
}

// The name as a JSON string.
void appendName(std::string& text, const std::string& name, std::string_view what)
{
    if (!isPlain(name)) {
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

// A frame's text, written at a pointer into room made for all of it
// beforehand (roomOf): a frame is a few hundred characters in some forty
// pieces, which appended one by one to the text took most of its time (and
// a document built node by node for each frame, longer than writing their
// files did).
class FrameText {
public:
    // The most a frame's entry in "frames" can take, its separator before it included.
    static std::size_t roomOf(const DataFrame& frame)
    {
        // Numbers of 11 characters, floats of 16; a name escaped whole takes
        // six characters a byte at most.
        constexpr std::size_t Fixed = 512;
        return Fixed + 6 * frame.fileName.size() + (frame.palette ? 12 * frame.palette->size() : 0) +
            (frame.sameAs ? 6 * frame.sameAs->size() : 0) + frame.members.size();
    }

    explicit FrameText(char* at) : at_(at) {}
    char* end() const { return at_; }

    // The frame's key and object, compact, its keys in the order engines'
    // files have them.
    void frame(const DataFrame& frame)
    {
        name(frame.fileName, "the file name");
        put(": {\"frame\":");
        rect(frame.rect);
        if (frame.cell)
            put(",\"rotated\":false,\"trimmed\":true,\"spriteSourceSize\":");
        else
            put(",\"rotated\":false,\"trimmed\":false,\"spriteSourceSize\":");
        rect(frame.cell ? frame.cell->inCell : Rect{0, 0, frame.rect.width, frame.rect.height});
        put(",\"sourceSize\":{\"w\":");
        number(frame.cell ? frame.cell->width : frame.rect.width);
        put(",\"h\":");
        number(frame.cell ? frame.cell->height : frame.rect.height);
        put('}');
        if (frame.anchor) {
            put(",\"anchor\":{\"x\":");
            decimal(frame.anchor->x);
            put(",\"y\":");
            decimal(frame.anchor->y);
            put('}');
        }
        if (frame.duration) {
            put(",\"duration\":");
            decimal(*frame.duration);
        }
        palcut(frame);
        if (!frame.members.empty()) {
            put(',');
            put(std::string_view(frame.members));
        }
        put('}');
    }

    template <std::size_t N>
    void put(const char (&literal)[N])
    {
        std::memcpy(at_, literal, N - 1);
        at_ += N - 1;
    }
    void put(std::string_view text)
    {
        std::memcpy(at_, text.data(), text.size());
        at_ += text.size();
    }
    void put(char c) { *at_++ = c; }

private:
    void name(const std::string& name, std::string_view what)
    {
        if (!isPlain(name)) {
            put(std::string_view(dumpOf(name, what, name)));
            return;
        }
        put('"');
        put(std::string_view(name));
        put('"');
    }

    // As JSON writes it.
    void number(int value) { at_ = std::to_chars(at_, at_ + 11, value).ptr; }
    // The shortest text that reads back as the same float.
    void decimal(float value) { at_ = std::to_chars(at_, at_ + 16, value).ptr; }

    void rect(Rect r)
    {
        put("{\"x\":");
        number(r.left);
        put(",\"y\":");
        number(r.top);
        put(",\"w\":");
        number(r.width);
        put(",\"h\":");
        number(r.height);
        put('}');
    }

    // A frame's "palcut" object, when it has anything to say.
    void palcut(const DataFrame& frame)
    {
        if (!frame.palette && !frame.sameAs && !frame.subPalette && !frame.paletteStart)
            return;
        put(",\"palcut\":{");
        const char* const start = at_;
        const auto key = [&](std::string_view text) {
            if (at_ != start)
                put(',');
            put(text);
        };
        if (frame.palette) {
            key("\"palette\":[");
            for (std::size_t k = 0; k < frame.palette->size(); ++k) {
                if (k != 0)
                    put(',');
                number((*frame.palette)[k]);
            }
            put(']');
        }
        if (frame.subPalette) {
            key("\"subPalette\":");
            number(*frame.subPalette);
        }
        if (frame.paletteStart) {
            key("\"paletteStart\":");
            number(*frame.paletteStart);
        }
        if (frame.sameAs) {
            key("\"sameAs\":");
            name(*frame.sameAs, "the file name");
        }
        put('}');
    }

    char* at_;
};

// The text handed out in parts (writeDataFileText) of about this many bytes.
constexpr std::size_t TextPart = std::size_t(64) << 10;

// "frames", one frame a line. Each frame is put together where the room its
// text may take is, then appended whole; with `out`, the text is handed to
// it whenever it holds a part's worth.
void appendFrames(std::string& text, std::span<const DataFrame> frames, const TextParts* out)
{
    text += "{\"frames\": {";
    std::string room;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        room.resize(std::max(room.size(), FrameText::roomOf(frames[i])));
        FrameText frame(room.data());
        if (i == 0)
            frame.put("\n\t");
        else
            frame.put(",\n\t");
        frame.frame(frames[i]);
        text.append(room.data(), std::size_t(frame.end() - room.data()));
        if (out != nullptr && text.size() >= TextPart) {
            (*out)(text);
            text.clear();
        }
    }
    text += frames.empty() ? "},\n" : "\n},\n";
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

// "meta": the sheet, the animations' tags and the members carried over.
std::string metaText(const DataSheet& sheet, const DataFileSets& sets)
{
    const Json meta{{"app", "palcut"},
                    {"version", sheet.version},
                    {"image", sheet.image},
                    {"format", "I8"},
                    {"size", {{"w", sheet.width}, {"h", sheet.height}}},
                    {"scale", "1"}};
    std::string text = dumpOf(meta, "the sheet's name", sheet.image);
    text.pop_back();
    text += frameTagsText(sets);
    if (!sets.metaMembers.empty())
        text += ',' + sets.metaMembers;
    return text;
}

// The data file's text, appended to `text` (handed to `out` in parts, when
// given, but for the last). "meta" is made first: a sheet's name it refuses
// is refused before any part is handed out.
void appendText(std::string& text, std::span<const DataFrame> frames, const DataSheet& sheet,
                const DataFileSets& sets, const TextParts* out)
{
    const std::string meta = metaText(sheet, sets);
    appendFrames(text, frames, out);
    appendAnimations(text, sets);
    text += "\"meta\": " + meta + "}";
    if (!sets.topMembers.empty())
        text += ",\n" + sets.topMembers;
    text += "\n}\n";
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
    appendText(text, frames, sheet, sets, nullptr);
    return text;
}

void writeDataFileText(std::span<const DataFrame> frames, const DataSheet& sheet, const DataFileSets& sets,
                       const TextParts& out)
{
    std::string text;
    text.reserve(2 * TextPart);
    appendText(text, frames, sheet, sets, &out);
    out(text);
}

}  // namespace palcut::core
