#include "core/targets/TargetJsonReader.h"

#include "core/files/JsonFault.h"
#include "core/targets/TargetError.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <utility>

namespace palcut::core {

namespace {

using Json = nlohmann::json;

// The lists at the top that are read, and where the reader is in one.
enum class List { None, Palettes, Colors, Map, Tiles };

// A value as the reader takes it: numbers as whole numbers (those too
// large for one saturated), anything else by its kind.
struct Value {
    enum class Kind { Integer, Boolean, Text, Other };
    Kind kind = Kind::Other;
    const char* name = "";  // of its kind, for messages
    std::int64_t integer = 0;
    bool boolean = false;
    std::string text{};
};

Value other(const char* name)
{
    return {.kind = Value::Kind::Other, .name = name};
}

// The keys at the top that hold one number, text or flag.
bool scalarKey(std::string_view key)
{
    static constexpr std::string_view Keys[] = {
        "target", "format",           "tileWidth",   "tileHeight", "columns",     "rows",       "x",
        "y",      "colorsPerPalette", "maxPalettes", "baseTile",   "basePalette", "lowerBound", "optimal"};
    for (std::string_view known : Keys)
        if (key == known)
            return true;
    return false;
}

class Reader {
public:
    explicit Reader(TargetJsonData& data) : data_(data) {}

    bool null() { return scalar(other("null")); }
    bool boolean(bool value)
    {
        return scalar({.kind = Value::Kind::Boolean, .name = "true or false", .boolean = value});
    }
    bool number_integer(Json::number_integer_t value)
    {
        return scalar({.kind = Value::Kind::Integer, .name = "a number", .integer = value});
    }
    bool number_unsigned(Json::number_unsigned_t value)
    {
        constexpr auto Most = std::uint64_t(std::numeric_limits<std::int64_t>::max());
        return scalar(
            {.kind = Value::Kind::Integer, .name = "a number", .integer = std::int64_t(value > Most ? Most : value)});
    }
    bool number_float(Json::number_float_t, const Json::string_t&) { return scalar(other("a number with a fraction")); }
    bool string(Json::string_t& text) { return scalar({.kind = Value::Kind::Text, .name = "text", .text = text}); }
    bool binary(Json::binary_t&) { return scalar(other("binary data")); }
    bool start_object(std::size_t) { return open(false); }
    bool start_array(std::size_t) { return open(true); }
    bool end_object() { return close(false); }
    bool end_array() { return close(true); }
    bool key(Json::string_t& key)
    {
        if (skipFrom_ < 0)
            (depth_ == 1 ? top_ : key_) = key;
        return true;
    }
    bool parse_error(std::size_t byte, const std::string&, const nlohmann::detail::exception& error)
    {
        std::string reason = error.what();
        const std::size_t colon = reason.find(": ", reason.find("parse error"));
        if (colon != std::string::npos)
            reason.erase(0, colon + 2);
        throw TargetError("not JSON: at byte " + std::to_string(byte) + ": " + reason);
    }

private:
    [[noreturn]] void wrong(const std::string& what) const;
    bool open(bool array);
    bool close(bool array);
    bool scalar(const Value& value);
    void topScalar(const Value& value);
    void listScalar(const Value& value);
    void entryScalar(const Value& value);
    int smallNumber(const Value& value, int most) const;
    void startList();
    template <typename T>
    void grow(std::vector<T>& list, std::int64_t cap) const
    {
        if (std::int64_t(list.size()) >= cap)
            wrong("lists more than " + std::to_string(cap));
        list.emplace_back();
    }

    TargetJsonData& data_;
    int depth_ = 0;  // objects and arrays open
    int skipFrom_ = -1;  // the depth at which a value passed over began
    List list_ = List::None;
    std::string top_;  // the last key at the top
    std::string key_;  // the last key within an entry of a list
    std::int64_t entry_ = -1;  // the entry of the list being read
    int channels_ = 0;  // of the colour being read
    unsigned seen_ = 0;  // keys of the map entry or tile read, one bit each
};

void Reader::wrong(const std::string& what) const
{
    std::string where = "\"" + top_ + "\"";
    if (list_ != List::None && entry_ >= 0)
        where += " entry " + std::to_string(entry_);
    throw TargetError(where + " " + what);
}

bool Reader::open(bool array)
{
    const int depth = depth_++;
    // Also within a value passed over: the data nests four levels, and deeper
    // text would cost the parser's memory for nothing.
    if (depth_ > MaxJsonDepth)
        throw TargetError("nested more than " + std::to_string(MaxJsonDepth) + " levels deep");
    if (skipFrom_ >= 0)
        return true;
    if (depth == 0) {
        if (array)
            throw TargetError("not a data file of tiles: it is a list, not an object");
        return true;
    }
    if (depth == 1) {
        const bool list = top_ == "palettes" || top_ == "colors" || top_ == "map" || top_ == "tiles";
        if (list && array)
            startList();
        else if (list || scalarKey(top_))
            wrong(array ? "is a list here" : "is an object here");
        else
            skipFrom_ = depth;
        return true;
    }
    const bool objects = list_ == List::Map || list_ == List::Tiles;
    if (depth == 2 && objects == !array) {
        if (list_ == List::Palettes)
            grow(*data_.palettes, MaxJsonPalettes);
        else if (list_ == List::Colors)
            grow(*data_.colors, MaxJsonPalettes);
        else if (list_ == List::Map)
            grow(*data_.map, MaxJsonCells);
        else
            grow(*data_.tiles, MaxJsonCells);
        ++entry_;
        seen_ = 0;
        return true;
    }
    if (depth == 3 && array && list_ == List::Colors) {
        grow(data_.colors->back(), MaxJsonPalettes);
        channels_ = 0;
        return true;
    }
    wrong(array ? "holds a list where none belongs" : "holds an object where none belongs");
}

void Reader::startList()
{
    if (top_ == "palettes") {
        list_ = List::Palettes;
        data_.palettes.emplace();
    } else if (top_ == "colors") {
        list_ = List::Colors;
        data_.colors.emplace();
    } else if (top_ == "map") {
        list_ = List::Map;
        data_.map.emplace();
    } else {
        list_ = List::Tiles;
        data_.tiles.emplace();
    }
    entry_ = -1;
}

bool Reader::close(bool)
{
    const int depth = --depth_;
    if (skipFrom_ >= 0) {
        if (depth == skipFrom_)
            skipFrom_ = -1;
        return true;
    }
    if (depth == 3 && list_ == List::Colors && channels_ != 3)
        wrong("has a colour of " + std::to_string(channels_) + " channels, not 3");
    if (depth == 2 && list_ == List::Map && seen_ != 15)
        wrong("needs \"tile\", \"palette\", \"hflip\" and \"vflip\" once each");
    if (depth == 2 && list_ == List::Tiles && seen_ != 3)
        wrong("needs \"column\" and \"row\" once each");
    if (depth == 1) {
        list_ = List::None;
        entry_ = -1;
    }
    return true;
}

bool Reader::scalar(const Value& value)
{
    if (skipFrom_ >= 0)
        return true;
    if (depth_ == 0)
        throw TargetError(std::string("not a data file of tiles: it is ") + value.name + ", not an object");
    if (depth_ == 1) {
        topScalar(value);
        return true;
    }
    if (list_ == List::Map || list_ == List::Tiles) {
        if (depth_ != 3)
            wrong("must be a list of objects");
        entryScalar(value);
    } else {
        listScalar(value);
    }
    return true;
}

// Sets the key at the top when it is known.
void Reader::topScalar(const Value& value)
{
    const std::pair<const char*, std::optional<std::int64_t>*> numbers[] = {
        {"tileWidth", &data_.tileWidth},
        {"tileHeight", &data_.tileHeight},
        {"columns", &data_.columns},
        {"rows", &data_.rows},
        {"x", &data_.x},
        {"y", &data_.y},
        {"colorsPerPalette", &data_.colorsPerPalette},
        {"maxPalettes", &data_.maxPalettes},
        {"baseTile", &data_.baseTile},
        {"basePalette", &data_.basePalette},
        {"lowerBound", &data_.lowerBound}};
    for (const auto& [name, slot] : numbers)
        if (top_ == name) {
            if (value.kind != Value::Kind::Integer)
                wrong(std::string("is ") + value.name + ", not a whole number");
            *slot = value.integer;
            return;
        }
    const bool text = top_ == "target" || top_ == "format";
    if (text && value.kind == Value::Kind::Text)
        (top_ == "target" ? data_.target : data_.format) = value.text;
    else if (top_ == "optimal" && value.kind == Value::Kind::Boolean)
        data_.optimal = value.boolean;
    else if (scalarKey(top_) || top_ == "palettes" || top_ == "colors" || top_ == "map" || top_ == "tiles")
        wrong(std::string("is ") + value.name);
}

int Reader::smallNumber(const Value& value, int most) const
{
    if (value.kind != Value::Kind::Integer)
        wrong(std::string("holds ") + value.name + " where a number belongs");
    if (value.integer < 0 || value.integer > most)
        wrong("holds " + std::to_string(value.integer) + ", out of the range 0 to " + std::to_string(most));
    return int(value.integer);
}

void Reader::listScalar(const Value& value)
{
    if (list_ == List::Palettes && depth_ == 3) {
        std::vector<int>& palette = data_.palettes->back();
        if (std::int64_t(palette.size()) >= MaxJsonPalettes)
            wrong("lists more than " + std::to_string(MaxJsonPalettes) + " entries");
        palette.push_back(smallNumber(value, 255));
        return;
    }
    if (list_ == List::Colors && depth_ == 4) {
        if (channels_ >= 3)
            wrong("has a colour of more than 3 channels");
        data_.colors->back().back()[std::size_t(channels_++)] = smallNumber(value, 255);
        return;
    }
    wrong(list_ == List::Palettes ? "must be lists of sheet indices" : "must be lists of [red, green, blue]");
}

void Reader::entryScalar(const Value& value)
{
    static constexpr const char* MapKeys[] = {"tile", "palette", "hflip", "vflip"};
    static constexpr const char* TileKeys[] = {"column", "row"};
    const bool map = list_ == List::Map;
    int which = -1;
    for (int i = 0; i < (map ? 4 : 2); ++i)
        if (key_ == (map ? MapKeys : TileKeys)[i])
            which = i;
    if (which < 0 || (seen_ >> which & 1) != 0)
        wrong(which < 0 ? "has the key \"" + key_ + "\", which belongs to no entry" : "has \"" + key_ + "\" twice");
    seen_ |= 1u << which;
    if (map && which >= 2) {
        if (value.kind != Value::Kind::Boolean)
            wrong("has \"" + key_ + "\" that is not true or false");
        (which == 2 ? data_.map->back().hflip : data_.map->back().vflip) = value.boolean;
        return;
    }
    const int number = smallNumber(value, std::numeric_limits<int>::max());
    if (map)
        (which == 0 ? data_.map->back().tile : data_.map->back().palette) = number;
    else
        (which == 0 ? data_.tiles->back().x : data_.tiles->back().y) = number;
}

}  // namespace

TargetJsonData readTargetJson(std::string_view text)
{
    TargetJsonData data;
    Reader reader(data);
    Json::sax_parse(text, &reader);
    return data;
}

}  // namespace palcut::core
