// What a sprite set adds to a data file's frames, and the members palcut
// does not own, taken as the text spells them. The reading of the regions
// (DataFileReader.cpp) finds these fields in the same pass and hands their
// text here, already checked as JSON; the few larger parts (the tags, the
// top-level animations) are read again from their own text alone.

#include "core/files/ExtrasFields.h"
#include "core/Limits.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace palcut::core::extras {

namespace {

namespace od = simdjson::ondemand;

constexpr std::array<std::string_view, 6> FrameOwned = {"frame",   "filename",         "rotated",
                                                        "trimmed", "spriteSourceSize", "sourceSize"};
constexpr std::array<std::string_view, 6> MetaOwned = {"app", "version", "image", "format", "size", "scale"};

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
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

std::string_view rawKey(od::field& field)
{
    return spelling(field.key().raw() - 1);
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

// Counts what a data file holds against the limit of its regions, and
// throws TooManyRegions once the count passes it, before what it counts is
// kept: a file of millions of tiny elements would cost many times its size.
class Counter {
public:
    Counter(long long limit, const char* what) : limit_(limit), what_(what) {}
    void countOne()
    {
        if (++counted_ > limit_)
            throw TooManyRegions("the data file holds more than " + std::to_string(limit_) + " " + what_, counted_,
                                 limit_, true);
    }

private:
    long long limit_;
    const char* what_;
    long long counted_ = 0;
};

// The texts of an array, when it holds texts alone.
std::optional<std::vector<std::string>> namesOf(od::array array, Counter& names)
{
    std::vector<std::string> found;
    bool texts = true;
    for (od::value element : array) {
        if (element.type().value() == od::json_type::string) {
            names.countOne();
            found.emplace_back(element.get_string().value());
        } else {
            texts = false;
        }
    }
    if (!texts)
        return std::nullopt;
    return found;
}

// Reads `json`, a part of a text already read as JSON, again on its own.
template <class Read>
void readAgain(std::string_view json, const Read& read)
{
    const simdjson::padded_string copy(json);
    od::parser parser;
    od::document doc = parser.iterate(copy);
    read(doc);
}

}  // namespace

bool frameOwns(std::string_view key)
{
    return std::find(FrameOwned.begin(), FrameOwned.end(), key) != FrameOwned.end();
}

bool metaOwns(std::string_view key)
{
    return std::find(MetaOwned.begin(), MetaOwned.end(), key) != MetaOwned.end();
}

void appendMember(std::string& members, std::string_view key, std::string_view value)
{
    if (!members.empty())
        members += ',';
    members.append(key).append(": ").append(value);
}

std::string_view spelling(const char* quote)
{
    const char* end = quote + 1;
    while (*end != '"')
        end += *end == '\\' ? 2 : 1;
    return {quote, std::size_t(end + 1 - quote)};
}

std::string_view enclosed(const char* start)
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

std::optional<float> durationOf(std::string_view shown, std::string& fault)
{
    const std::string text(shown);
    std::optional<double> ms;
    if (text.find_first_not_of("0123456789+-.eE") == std::string::npos)
        ms = std::strtod(text.c_str(), nullptr);
    if (!ms || !std::isfinite(*ms) || *ms <= 0 || *ms > 1e9) {
        fault = "\"duration\" must be a number of milliseconds above 0, not " + text;
        return std::nullopt;
    }
    return float(*ms);
}

std::string anchorNotAnObject(std::string_view shown)
{
    return "its pivot (\"anchor\") must be an object of numbers \"x\" and \"y\", not " + std::string(shown);
}

std::optional<Pivot> pivotOf(std::optional<double> x, std::optional<double> y, std::string& fault)
{
    const std::string what = "its pivot (\"anchor\") ";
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

std::vector<FrameTag> frameTagsOf(std::string_view array, long long limit)
{
    std::vector<FrameTag> tags;
    Counter counted(limit, "tags in \"meta\".\"frameTags\"");
    readAgain(array, [&](od::document& doc) {
        for (od::value element : doc.get_array()) {
            counted.countOne();
            tags.push_back(tagOf(element));
        }
    });
    return tags;
}

std::vector<RawMember> animationMembersOf(std::string_view object, long long limit)
{
    std::vector<RawMember> members;
    Counter animations(limit, "animations");
    Counter frameNames(limit, "frame names in \"animations\"");
    readAgain(object, [&](od::document& doc) {
        for (od::field field : doc.get_object()) {
            animations.countOne();
            const std::string_view raw = rawKey(field);
            std::string key(field.unescaped_key().value());
            od::value value = field.value();
            std::optional<std::vector<std::string>> names;
            std::string text;
            if (value.type().value() == od::json_type::array) {
                // Gone through twice: for its text, then for its names.
                const char* start = value.raw_json_token().data();
                names = namesOf(value.get_array(), frameNames);
                appendMember(text, raw, enclosed(start));
            } else {
                appendMember(text, raw, rawValue(value));
            }
            members.push_back({std::move(key), std::move(text), std::move(names)});
        }
    });
    return members;
}

}  // namespace palcut::core::extras
