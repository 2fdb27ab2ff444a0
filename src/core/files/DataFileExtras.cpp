// The second reading of a data file, after readDataFile has read its regions
// and found it sound JSON: what a sprite set adds to the frames and the
// members palcut does not own, taken as the text spells them. Kept apart
// from the regions' reading, which most runs need alone.

#include "core/files/DataFileExtras.h"

#include "core/regions/RegionError.h"
#include "core/regions/RegionNames.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <string_view>

namespace palcut::core {

namespace {

namespace od = simdjson::ondemand;

constexpr std::array<std::string_view, 6> FrameOwned = {"frame",   "filename",         "rotated",
                                                        "trimmed", "spriteSourceSize", "sourceSize"};
constexpr std::array<std::string_view, 6> MetaOwned = {"app", "version", "image", "format", "size", "scale"};

template <std::size_t N>
bool isOneOf(std::string_view key, const std::array<std::string_view, N>& keys)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// A member's key as the file spells it, quotes and escapes included.
std::string_view rawKey(od::field& field)
{
    const char* start = field.key().raw() - 1;
    const char* end = start + 1;
    while (*end != '"')
        end += *end == '\\' ? 2 : 1;
    return {start, std::size_t(end + 1 - start)};
}

// A value as the file spells it, read to its end.
std::string_view rawValue(od::value value)
{
    switch (value.type().value()) {
    case od::json_type::object:
        return value.get_object().value().raw_json().value();
    case od::json_type::array:
        return value.get_array().value().raw_json().value();
    default:
        return trimmed(value.raw_json_token());
    }
}

void appendMember(std::string& members, std::string_view key, std::string_view value)
{
    if (!members.empty())
        members += ',';
    members.append(key).append(": ").append(value);
}

// The number a value holds, when it is one.
std::optional<double> numberOf(od::value value)
{
    if (value.type().value() != od::json_type::number)
        return std::nullopt;
    return value.get_double().value();
}

// A frame's "duration"; the fault, without the frame's name, when it is none.
std::optional<float> durationOf(od::value value, std::string& fault)
{
    const std::string shown(rawValue(value));
    std::optional<double> ms;
    if (shown.find_first_not_of("0123456789+-.eE") == std::string::npos)
        ms = std::strtod(shown.c_str(), nullptr);
    if (!ms || !std::isfinite(*ms) || *ms <= 0 || *ms > 1e9) {
        fault = "\"duration\" must be a number of milliseconds above 0, not " + shown;
        return std::nullopt;
    }
    return float(*ms);
}

// A frame's "anchor"; the fault, without the frame's name, when it is none.
std::optional<Pivot> anchorOf(od::value value, std::string& fault)
{
    const std::string what = "its pivot (\"anchor\") ";
    if (value.type().value() != od::json_type::object) {
        fault = what + "must be an object of numbers \"x\" and \"y\", not " + std::string(rawValue(value));
        return std::nullopt;
    }
    std::optional<double> x;
    std::optional<double> y;
    for (od::field field : value.get_object()) {
        const std::string_view key = field.unescaped_key().value();
        if (key == "x")
            x = numberOf(field.value());
        else if (key == "y")
            y = numberOf(field.value());
    }
    if (!x || !y) {
        fault = what + "must have numbers \"x\" and \"y\"";
        return std::nullopt;
    }
    for (const auto& [axis, v] : {std::pair{"x", *x}, std::pair{"y", *y}})
        if (!(v >= 0 && v <= 1)) {
            char text[32];
            std::snprintf(text, sizeof text, "%g", v);
            fault = what + "must lie within 0-1, not " + axis + " " + text;
            return std::nullopt;
        }
    return Pivot{float(*x), float(*y)};
}

std::vector<int> paletteOf(od::value palcut)
{
    std::vector<int> palette;
    if (palcut.type().value() != od::json_type::object)
        return palette;
    for (od::field field : palcut.get_object()) {
        od::value value = field.value();
        if (field.unescaped_key().value() != "palette" || value.type().value() != od::json_type::array)
            continue;
        for (od::value entry : value.get_array()) {
            const std::optional<double> index = numberOf(entry);
            if (index && *index >= 0 && *index < 256 && *index == std::floor(*index))
                palette.push_back(int(*index));
        }
    }
    return palette;
}

// A frame as read: its extras, pivot and duration, and the first fault of
// these, without the frame's name (which the array layout may give last).
struct FrameRead {
    FrameExtras extras;
    std::optional<Pivot> pivot;
    std::optional<float> duration;
    std::string fault;
    std::string fileName;  // its "filename" text, in the array layout
};

FrameRead frameOf(od::value frame)
{
    FrameRead read;
    if (frame.type().value() != od::json_type::object)
        return read;
    for (od::field field : frame.get_object()) {
        const std::string_view raw = rawKey(field);
        const std::string key(field.unescaped_key().value());
        od::value value = field.value();
        std::string fault;
        if (key == "filename" && value.type().value() == od::json_type::string)
            read.fileName = std::string(value.get_string().value());
        else if (isOneOf(key, FrameOwned))
            continue;
        else if (key == "duration")
            read.duration = durationOf(value, fault);
        else if (key == "anchor")
            read.pivot = anchorOf(value, fault);
        else if (key == "palcut")
            read.extras.palette = paletteOf(value);
        else
            appendMember(read.extras.members, raw, rawValue(value));
        if (read.fault.empty())
            read.fault = std::move(fault);
    }
    return read;
}

FrameTag tagOf(od::value element)
{
    FrameTag tag;
    if (element.type().value() != od::json_type::object) {
        tag.text = rawValue(element);
        return tag;
    }
    std::string all;
    bool named = false;
    bool from = false;
    bool to = false;
    for (od::field field : element.get_object()) {
        const std::string_view raw = rawKey(field);
        const std::string key(field.unescaped_key().value());
        od::value value = field.value();
        const od::json_type type = value.type().value();
        const std::string_view text = rawValue(value);
        appendMember(all, raw, text);
        const double number = type == od::json_type::number ? std::strtod(std::string(text).c_str(), nullptr) : 0.5;
        const bool whole = number == std::floor(number) && std::abs(number) < 1e15;
        if (key == "name" && type == od::json_type::string) {
            tag.name = std::string(text.substr(1, text.size() - 2));
            named = tag.name.find('\\') == std::string::npos;
        } else if (key == "from" && whole) {
            tag.from = (long long)number;
            from = true;
        } else if (key == "to" && whole) {
            tag.to = (long long)number;
            to = true;
        } else if (key == "direction" && type == od::json_type::string) {
            tag.direction = std::string(text.substr(1, text.size() - 2));
        } else {
            appendMember(tag.members, raw, text);
        }
    }
    tag.text = "{" + all + "}";
    tag.complete = named && from && to;
    return tag;
}

class ExtrasWalk {
public:
    ExtrasWalk(DataFileExtras& extras, long long limit) : extras_(extras), limit_(limit) {}

    void root(od::object root)
    {
        for (od::field field : root) {
            const std::string_view raw = rawKey(field);
            const std::string key(field.unescaped_key().value());
            od::value value = field.value();
            const od::json_type type = value.type().value();
            if (key == "frames" && type == od::json_type::object)
                hashFrames(value.get_object());
            else if (key == "frames" && type == od::json_type::array)
                arrayFrames(value.get_array());
            else if (key == "meta" && type == od::json_type::object)
                meta(value.get_object());
            else if (key == "animations" && type == od::json_type::object)
                animations(value.get_object());
            else if (key == "animations")
                appendMember(extras_.animationsMember, raw, rawValue(value));
            else if (key == "frames" || key == "meta")
                // palcut's own, written anew whatever they held: carried over, they would come twice.
                (void)rawValue(value);
            else
                appendMember(extras_.topMembers, raw, rawValue(value));
        }
    }

    std::vector<FrameRead> frames;
    bool slices = false;

private:
    void hashFrames(od::object object)
    {
        for (od::field field : object) {
            std::string name(field.unescaped_key().value());
            frames.push_back(frameOf(field.value()));
            frames.back().fileName = std::move(name);
        }
    }

    void arrayFrames(od::array array)
    {
        for (od::value element : array)
            frames.push_back(frameOf(element));
    }

    void meta(od::object object)
    {
        for (od::field field : object) {
            const std::string_view raw = rawKey(field);
            const std::string key(field.unescaped_key().value());
            od::value value = field.value();
            const od::json_type type = value.type().value();
            if (key == "frameTags" && type == od::json_type::array) {
                for (od::value element : value.get_array()) {
                    countOne(tags_, "tags in \"meta\".\"frameTags\"");
                    extras_.frameTags.push_back(tagOf(element));
                }
            } else if (key == "slices") {
                if (type == od::json_type::array)
                    for (od::value element : value.get_array()) {
                        (void)rawValue(element);
                        slices = true;
                    }
            } else if (!isOneOf(key, MetaOwned) && key != "frameTags") {
                appendMember(extras_.metaMembers, raw, rawValue(value));
            }
        }
    }

    void animations(od::object object)
    {
        for (od::field field : object) {
            countOne(animations_, "animations");
            const std::string_view raw = rawKey(field);
            std::string key(field.unescaped_key().value());
            od::value value = field.value();
            std::optional<std::vector<std::string>> names;
            std::string text;
            if (value.type().value() == od::json_type::array) {
                // Gone through twice: for its text, then for its names.
                const char* start = value.raw_json_token().data();
                names = namesOf(value.get_array(), [this] { countOne(names_, "frame names in \"animations\""); });
                appendMember(text, raw, rawArray(start));
            } else {
                appendMember(text, raw, rawValue(value));
            }
            extras_.animations.push_back({std::move(key), std::move(text), std::move(names)});
        }
    }

    // Throws TooManyRegions once `counted` passes the limit, before what it counts is kept.
    void countOne(long long& counted, const char* what) const
    {
        if (++counted > limit_)
            throw TooManyRegions("the data file holds more than " + std::to_string(limit_) + " " + what, counted,
                                 limit_, true);
    }

    // The texts of an array, when it holds texts alone; `counting` is called before each is kept.
    template <typename Counting>
    static std::optional<std::vector<std::string>> namesOf(od::array array, Counting&& counting)
    {
        std::vector<std::string> names;
        bool texts = true;
        for (od::value element : array) {
            if (element.type().value() == od::json_type::string) {
                counting();
                names.emplace_back(element.get_string().value());
            } else {
                texts = false;
            }
        }
        if (!texts)
            return std::nullopt;
        return names;
    }

    // The text of the array read just now, which starts at `start`: to its
    // closing bracket, strings and nesting passed over.
    static std::string_view rawArray(const char* start)
    {
        int depth = 0;
        const char* at = start;
        for (;; ++at) {
            if (*at == '"') {
                for (++at; *at != '"'; ++at)
                    at += *at == '\\' ? 1 : 0;
            } else if (*at == '[' || *at == '{') {
                ++depth;
            } else if ((*at == ']' || *at == '}') && --depth == 0) {
                return {start, std::size_t(at + 1 - start)};
            }
        }
    }

    DataFileExtras& extras_;
    long long limit_;
    long long tags_ = 0;
    long long animations_ = 0;
    long long names_ = 0;  // in all animations together
};

}  // namespace

namespace {

DataFileExtras extrasOf(const std::string& text, std::vector<NamedRegion>& regions, long long limit)
{
    const std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    const std::string_view json = std::string_view(text).substr(start);
    simdjson::padded_string copy;
    simdjson::padded_string_view padded(json, text.capacity() - start);
    if (text.capacity() - text.size() < simdjson::SIMDJSON_PADDING) {
        copy = simdjson::padded_string(json);
        padded = copy;
    }
    DataFileExtras extras;
    ExtrasWalk walk(extras, limit);
    try {
        od::parser parser;
        od::document doc = parser.iterate(padded);
        walk.root(doc.get_object());
    } catch (const simdjson::simdjson_error& error) {
        if (error.error() == simdjson::MEMALLOC)
            throw std::bad_alloc();
        throw RegionError("not JSON: " + std::string(error.what()));
    }
    // Slices are the regions then: the frames are the editor's animation frames.
    if (walk.slices || walk.frames.size() != regions.size())
        return extras;
    for (const FrameRead& frame : walk.frames)
        if (!frame.fault.empty())
            throw RegionError("frame " + quotedName(frame.fileName) + ": " + frame.fault);
    extras.frames.reserve(walk.frames.size());
    for (std::size_t i = 0; i < regions.size(); ++i) {
        regions[i].pivot = walk.frames[i].pivot;
        regions[i].duration = walk.frames[i].duration;
        extras.frames.push_back(std::move(walk.frames[i].extras));
    }
    return extras;
}

}  // namespace

DataFileExtras readDataFileExtras(const std::string& text, std::vector<NamedRegion>& regions, long long limit)
{
    // Named as the data file's fault, not the picture's, as readDataFile does.
    try {
        return extrasOf(text, regions, limit);
    } catch (const std::bad_alloc&) {
        throw RegionError("out of memory");
    }
}

}  // namespace palcut::core
