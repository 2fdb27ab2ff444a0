// Reading a data file of regions: the text parsed once, straight into the
// regions, without a document tree. Building a tree of 65,536 frames spent
// half its time in allocating nodes; the parser here (simdjson's On Demand)
// walks the text's structure once. Every fault of the JSON itself is worded
// by nlohmann-json's parser, which reads the text again only when it is not
// JSON, so that messages name the line and column as they always have.

#include "core/files/DataFile.h"

#include "core/Limits.h"
#include "core/files/DataFileExtras.h"
#include "core/files/ExtrasFields.h"
#include "core/files/JsonFault.h"
#include "core/regions/RegionError.h"
#include "core/regions/RegionNames.h"
#include "fs/InputFile.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace palcut::core {

namespace {

namespace od = simdjson::ondemand;
using Parsed = nlohmann::json;

// ---------------------------------------------------------------------------
// Rectangles

// Far beyond any picture, and safe to add.
constexpr std::int64_t Beyond = std::int64_t(1) << 40;

// A number as nlohmann-json would hold it: an integer, or a double when it
// has a fraction or an exponent or is too large for 64 bits.
struct Number {
    enum class Kind { Signed, Unsigned, Double } kind = Kind::Signed;
    std::int64_t signedValue = 0;
    std::uint64_t unsignedValue = 0;
    double doubleValue = 0;
};

// A whole number, kept within ±Beyond (any such value is outside every picture).
std::optional<std::int64_t> wholeNumber(const std::optional<Number>& number)
{
    if (!number)
        return std::nullopt;
    switch (number->kind) {
    case Number::Kind::Unsigned:
        return std::int64_t(std::min<std::uint64_t>(number->unsignedValue, Beyond));
    case Number::Kind::Signed:
        return std::clamp<std::int64_t>(number->signedValue, -Beyond, Beyond);
    case Number::Kind::Double:
        if (std::isfinite(number->doubleValue) && number->doubleValue == std::floor(number->doubleValue))
            return std::int64_t(std::clamp(number->doubleValue, -double(Beyond), double(Beyond)));
        return std::nullopt;
    }
    return std::nullopt;
}

// The number as the file's JSON says it, in nlohmann-json's words: a
// number far beyond any picture is held clamped, which is not the number the
// user would look for.
std::string numberText(const Number& number)
{
    switch (number.kind) {
    case Number::Kind::Unsigned:
        return std::to_string(number.unsignedValue);
    case Number::Kind::Signed:
        return std::to_string(number.signedValue);
    case Number::Kind::Double:
        break;
    }
    return Parsed(number.doubleValue).dump();
}

// The members "x", "y", "w" and "h" of a rectangle's object, when numbers.
struct Bounds {
    static constexpr const char* Keys[4] = {"x", "y", "w", "h"};
    std::optional<Number> numbers[4];
};

// ---------------------------------------------------------------------------
// The regions of one list

// What a frame holds beyond its name and rectangle, as it is read, and the
// first fault of its pivot or duration, without the frame's name (which the
// array layout may give last).
struct FrameRead {
    FrameExtras extras;
    std::optional<Pivot> pivot;
    std::optional<float> duration;
    std::string fault;
};

// One list of the file that may hold the regions (the frames, or the
// slices), as it is read: every entry kept up to the limit, and beyond it
// only counted; its first fault of each kind noted for the end, when it is
// known which list holds the regions and which fault comes first.
class Entries {
public:
    explicit Entries(long long limit) : limit_(limit) {}

    // Room for as many entries as `bytes` of text may hold: reserved, not
    // used, so that the lists are never moved as they grow, nor their
    // memory touched twice.
    void reserve(std::size_t bytes, bool withExtras)
    {
        // The shortest entry: {"frame":{"x":0,"y":0,"w":1,"h":1}} and its name.
        constexpr std::size_t Shortest = 40;
        const std::size_t most = std::size_t(std::min<long long>(limit_, (long long)(bytes / Shortest))) + 1;
        regions.reserve(most);
        if (withExtras)
            extras.reserve(most);
    }

    bool present = false;  // the list is there, of a type that holds regions
    long long count = 0;
    std::vector<NamedRegion> regions;  // every entry's name; rectangles checked only when no fault is noted
    std::optional<std::string> partFault;  // an entry without its name or its rectangle
    std::optional<std::string> boundsFault;  // a rectangle not of whole numbers, negative or empty
    std::vector<std::string> outside;  // the first ten outside the picture
    long long outsideCount = 0;

    // Each kept entry's extras, when they are read; the first fault of them.
    std::vector<FrameExtras> extras;
    std::optional<std::string> extrasFault;

    bool overLimit() const { return count > limit_; }

    // The extras of the entry added last, when it was kept.
    void keep(FrameRead& read)
    {
        if (regions.size() == extras.size())
            return;
        NamedRegion& region = regions.back();
        region.pivot = read.pivot;
        region.duration = read.duration;
        extras.push_back(std::move(read.extras));
        if (!read.fault.empty() && !extrasFault)
            extrasFault = "frame " + quotedName(region.name) + ": " + read.fault;
    }

    // An entry whose name or rectangle is missing, as `fault` says.
    void addMissing(std::string fault)
    {
        if (++count > limit_)
            return;
        regions.push_back({});
        if (!partFault)
            partFault = std::move(fault);
    }

    // An entry with its name and its rectangle's members; `kind` names such
    // entries in messages ("frame", "slice").
    void add(std::string name, const char* kind, const Bounds& bounds, int width, int height)
    {
        if (++count > limit_)
            return;
        regions.push_back({std::move(name), {}});
        if (partFault || boundsFault)
            return;
        check(regions.back(), kind, bounds, width, height);
    }

private:
    void check(NamedRegion& region, const char* kind, const Bounds& bounds, int width, int height);

    long long limit_;
};

void Entries::check(NamedRegion& region, const char* kind, const Bounds& bounds, int width, int height)
{
    const auto label = [&] { return std::string(kind) + " " + quotedName(region.name); };
    std::int64_t b[4] = {};
    for (int k = 0; k < 4; ++k) {
        const std::optional<std::int64_t> number = wholeNumber(bounds.numbers[k]);
        const char* key = Bounds::Keys[k];
        if (!number) {
            boundsFault = label() + ": \"" + key + "\" is missing or not a whole number";
            return;
        }
        if (*number < 0) {
            boundsFault = label() + " has a negative \"" + key + "\" (" + std::to_string(*number) + ")";
            return;
        }
        b[k] = *number;
    }
    if (b[2] == 0 || b[3] == 0) {
        boundsFault = label() + " is empty (w " + std::to_string(b[2]) + ", h " + std::to_string(b[3]) + ")";
        return;
    }
    if (b[0] + b[2] > width || b[1] + b[3] > height) {
        if (++outsideCount <= 10)
            outside.push_back(quotedName(region.name) + " (x " + numberText(*bounds.numbers[0]) + ", y " +
                              numberText(*bounds.numbers[1]) + ", w " + numberText(*bounds.numbers[2]) + ", h " +
                              numberText(*bounds.numbers[3]) + ")");
        return;
    }
    region.rect = {int(b[0]), int(b[1]), int(b[2]), int(b[3])};
}

// What the whole file gave, for the checks made once it is read.
struct Content {
    explicit Content(long long limit) : frames(limit), slices(limit) {}

    Entries frames;
    Entries slices;
    bool hashFrames = false;  // frames by name, whose names may repeat unseen
    // A key that appears twice in one object (outside the frames by name),
    // and the key at the top under which it lies (empty at the top).
    std::optional<std::string> repeatedKey;
    std::string repeatedWithin;
};

// ---------------------------------------------------------------------------
// The walk over the text

// Nesting deeper than MaxJsonDepth, met on the way.
struct TooDeep {};
// A text whose root is no object, which no data file is. Whether it is JSON
// at all is left to the exact parser: On Demand takes a root value made of
// a single atom such as "false0" for false.
struct NoObject {};

RegionError notADataFile()
{
    return RegionError("not a data file of regions: it has neither \"frames\" (an object or an array) "
                       "nor \"meta\".\"slices\"");
}

// The keys of one object read so far, to find one that repeats: a parsed
// object keeps one value of each key, so the repeat would pass unseen. The
// few keys of most objects are looked through where they are kept, which
// is left unset until used (an object of a frame is met 65,536 times).
class KeySet {
public:
    bool add(std::string_view key)
    {
        if (count_ < Few) {
            for (std::size_t i = 0; i < count_; ++i)
                if (few_[i].size == key.size() && std::equal(key.begin(), key.end(), few_[i].data))
                    return false;
            few_[count_++] = {key.data(), key.size()};
            return true;
        }
        if (!many_) {
            many_.emplace();
            for (const Key& k : few_)
                many_->insert({k.data, k.size});
        }
        return many_->insert(key).second;
    }

private:
    static constexpr std::size_t Few = 12;
    struct Key {
        const char* data;
        std::size_t size;
    };
    Key few_[Few];
    std::size_t count_ = 0;
    std::optional<std::unordered_set<std::string_view>> many_;
};

// A quoted text of the file from just after its opening quote: where it
// holds no escape, its own bytes; empty when it does.
std::optional<std::string_view> plainText(const char* start)
{
    const char* end = start;
    while (*end != '"' && *end != '\\')
        ++end;
    if (*end == '\\')
        return std::nullopt;
    return std::string_view(start, std::size_t(end - start));
}

// A field's key. The text of every key and string stays valid while the
// document is read: escaped ones are copied out into the parser's buffer.
std::string_view keyOf(od::field& field)
{
    if (const std::optional<std::string_view> plain = plainText(field.key().raw()))
        return *plain;
    return field.unescaped_key().value();
}

// A string value, read: a value left unread would be passed over without
// the text after it checked.
std::string_view stringOf(od::value& value)
{
    if (const std::optional<std::string_view> plain = plainText(value.raw_json_token().data() + 1)) {
        (void)value.get_raw_json_string().value();
        return *plain;
    }
    return value.get_string().value();
}

// The keys of a flat object (FlatScan), at most as many as a frame's
// objects have.
struct FlatKeys {
    static constexpr std::size_t Most = 16;
    std::array<std::string_view, Most> keys;
    std::size_t count = 0;
};

// The members of a frame's object (FlatScan::frame) in the order of the
// text, each object's own after it.
struct FrameMembers {
    struct Member {
        std::string_view key;
        std::string_view value;  // as spelt
        std::size_t end;  // the index past its own members
    };
    static constexpr std::size_t Most = 48;
    std::array<Member, Most> members;
    std::size_t count = 0;
};

// A scan of the text of an array or an object that holds scalars alone, by
// JSON's grammar: whole numbers, true, false, null and texts without an
// escape or a control character, as a frame's palette and sizes do. The text
// is padded past its end, which stops the scan.
class FlatScan {
public:
    explicit FlatScan(const char* at) : at_(at) {}

    // Whether the object at the opening brace holds scalars (but negative
    // numbers), arrays of scalars and objects of these, nested two levels at
    // most, as the frames palcut and texture packers write do; its members go
    // to `members`. Anything else is left to the parser.
    bool frame(FrameMembers& members) { return object(members, 0); }

    // Whether the array or object at the opening bracket holds scalars alone;
    // an object's keys go to `keys`. Anything else, nesting among it, is left
    // to the parser.
    bool contents(FlatKeys* keys)
    {
        const char close = keys != nullptr ? '}' : ']';
        ++at_;
        space();
        if (*at_ == close)
            return true;
        for (;;) {
            if (keys != nullptr && !key(*keys))
                return false;
            if (!scalar())
                return false;
            space();
            if (*at_ == close)
                return true;
            if (*at_ != ',')
                return false;
            ++at_;
            space();
        }
    }

private:
    bool object(FrameMembers& out, int level)
    {
        ++at_;
        space();
        if (*at_ == '}') {
            ++at_;
            return true;
        }
        for (;;) {
            std::string_view key;
            if (*at_ != '"' || out.count == FrameMembers::Most || !text(&key))
                return false;
            space();
            if (*at_ != ':')
                return false;
            ++at_;
            space();
            const std::size_t index = out.count++;
            const char* start = at_;
            if (*at_ == '{') {
                if (level == 2 || !object(out, level + 1))
                    return false;
            } else if (*at_ == '[') {
                if (!contents(nullptr))
                    return false;
                ++at_;
            } else if (*at_ == '-' || !scalar()) {
                return false;
            }
            out.members[index] = {key, {start, std::size_t(at_ - start)}, out.count};
            space();
            if (*at_ == '}') {
                ++at_;
                return true;
            }
            if (*at_ != ',')
                return false;
            ++at_;
            space();
        }
    }
    void space()
    {
        while (*at_ == ' ' || *at_ == '\t' || *at_ == '\n' || *at_ == '\r')
            ++at_;
    }
    bool digits()
    {
        const char* first = at_;
        while (*at_ >= '0' && *at_ <= '9')
            ++at_;
        return at_ != first;
    }
    bool text(std::string_view* read)
    {
        const char* first = ++at_;
        while (static_cast<unsigned char>(*at_) >= 0x20 && *at_ != '"' && *at_ != '\\')
            ++at_;
        if (*at_ != '"')
            return false;
        if (read != nullptr)
            *read = std::string_view(first, std::size_t(at_ - first));
        ++at_;
        return true;
    }
    bool key(FlatKeys& keys)
    {
        std::string_view read;
        if (*at_ != '"' || keys.count == FlatKeys::Most || !text(&read))
            return false;
        keys.keys[keys.count++] = read;
        space();
        if (*at_ != ':')
            return false;
        ++at_;
        space();
        return true;
    }
    // Whole numbers of 18 digits at most, which no reading takes out of
    // range; others, 1e408 among them, are left to the parser to judge.
    bool number()
    {
        if (*at_ == '-')
            ++at_;
        const char* first = at_;
        if (*at_ == '0')
            ++at_;
        else if (!digits() || at_ - first > 18)
            return false;
        return *at_ != '.' && *at_ != 'e' && *at_ != 'E';
    }
    bool word(std::string_view literal)
    {
        if (std::string_view(at_, literal.size()) != literal)
            return false;
        at_ += literal.size();
        return true;
    }
    bool scalar()
    {
        switch (*at_) {
        case '"':
            return text(nullptr);
        case 't':
            return word("true");
        case 'f':
            return word("false");
        case 'n':
            return word("null");
        default:
            return number();
        }
    }

    const char* at_;
};

// The number's value from its text, as nlohmann-json reads it (correctly
// rounded): simdjson's own reading of a long fraction is not exact here
// (16.000000000000000000001 read as 0, 0.44444444444444444444 as 0.0755).
double doubleFrom(std::string_view token)
{
    double value = 0;
    std::from_chars(token.data(), token.data() + token.size(), value);
    return value;
}

Number numberOf(od::value& value)
{
    const std::string_view token = value.raw_json_token();
    od::number number;
    if (value.get_number().get(number) != simdjson::SUCCESS) {
        // Integers beyond 64 bits, which nlohmann-json holds as doubles; anything else is refused here.
        (void)value.get_double().value();
        Number big;
        big.kind = Number::Kind::Double;
        big.doubleValue = doubleFrom(token);
        return big;
    }
    Number read;
    switch (number.get_number_type()) {
    case od::number_type::signed_integer:
        read.signedValue = number.get_int64();
        break;
    case od::number_type::unsigned_integer:
        read.kind = Number::Kind::Unsigned;
        read.unsignedValue = number.get_uint64();
        break;
    case od::number_type::floating_point_number:
        read.kind = Number::Kind::Double;
        read.doubleValue = doubleFrom(token);
        break;
    }
    return read;
}

// A number's value as a double.
double doubleOf(const Number& number)
{
    switch (number.kind) {
    case Number::Kind::Unsigned:
        return double(number.unsignedValue);
    case Number::Kind::Signed:
        return double(number.signedValue);
    case Number::Kind::Double:
        break;
    }
    return number.doubleValue;
}

// The sheet indices of a palette's array of scalars alone (FlatScan), as
// spelt: its whole numbers within 0-255, the rest passed over.
std::vector<int> flatPalette(std::string_view array)
{
    std::vector<int> palette;
    // At most an entry a comma and one more: grown once.
    palette.reserve(std::size_t(std::count(array.begin(), array.end(), ',')) + 1);
    for (const char* at = array.data() + 1;;) {
        while (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r' || *at == ',')
            ++at;
        if (*at == ']')
            return palette;
        if (*at == '"') {
            for (++at; *at != '"'; ++at) {
            }
            ++at;
        } else if (*at == '-' || (*at >= '0' && *at <= '9')) {
            // 18 digits at most (FlatScan): no sum overflows.
            const bool negative = *at == '-';
            at += negative ? 1 : 0;
            std::uint64_t index = 0;
            for (; *at >= '0' && *at <= '9'; ++at)
                index = 10 * index + std::uint64_t(*at - '0');
            if (index < 256 && (!negative || index == 0))
                palette.push_back(int(index));
        } else {
            while (*at >= 'a' && *at <= 'z')
                ++at;
        }
    }
}

// Reads the document into `content`, checking all of it as JSON on the
// way: every value is read, since On Demand checks only what it reads.
// With `extras`, a sprite set's fields are read on the way too, into it and
// into the frames' entries. Throws simdjson_error for text that is not
// JSON, TooDeep, NoObject.
class Walk {
public:
    Walk(Content& content, const DataFileLimits& limits, DataFileExtras* extras)
        : content_(content), limits_(limits), extras_(extras)
    {
    }

    void document(od::document& doc);

private:
    void value(od::value value, int depth);
    // The object whose text starts at `start`.
    void object(od::object object, int depth, const char* start);
    // The array whose text starts at `start`.
    void array(od::array array, int depth, const char* start);
    static int deeper(int depth);
    void watch(KeySet& keys, std::string_view key, int depth);

    void root(od::object root);
    void hashFrames(od::object frames);
    void arrayFrames(od::array frames);
    void meta(od::object meta);
    void slices(od::array slices);
    // The frame `value`, an object, at `depth`: read at once from its text
    // where FlatScan::frame can, through the parser otherwise.
    std::optional<Bounds> frameOf(od::value frame, int depth, std::optional<std::string>* fileName,
                                  FrameRead* read);
    std::optional<Bounds> frameOf(od::object frame, int depth, std::optional<std::string>* fileName,
                                  FrameRead* read);
    std::optional<Bounds> frameOf(const FrameMembers& frame, int depth, std::optional<std::string>* fileName,
                                  FrameRead* read);
    // The keys of the object `frame.members[at]` and of its objects.
    void watchKeys(const FrameMembers& frame, std::size_t at, int depth);
    void frameExtra(const FrameMembers& frame, std::size_t at, FrameRead& read);
    std::optional<Bounds> firstKeyBounds(od::array keys, int depth);
    Bounds bounds(od::object bounds, int depth);

    // The value read and checked, as the file spells it.
    std::string_view spelt(od::value value, int depth);
    // `quote` opens the member's key as the file spells it.
    void frameExtra(const char* quote, std::string_view key, od::value member, int depth, FrameRead& read);
    std::optional<Pivot> anchor(od::value value, int depth, std::string& fault);
    std::vector<int> palcut(od::object palcut, int depth);
    std::vector<int> palette(od::value palette, int depth);
    void rootExtra(const char* quote, std::string_view key, od::value member);
    void metaExtra(const char* quote, std::string_view key, od::value member);

    Content& content_;
    const DataFileLimits& limits_;
    DataFileExtras* extras_;
    std::string_view within_;  // the key of the root object whose value is read
};

int Walk::deeper(int depth)
{
    if (depth + 1 > MaxJsonDepth)
        throw TooDeep();
    return depth + 1;
}

void Walk::watch(KeySet& keys, std::string_view key, int depth)
{
    if (keys.add(key) || content_.repeatedKey)
        return;
    content_.repeatedKey = std::string(key);
    content_.repeatedWithin = depth == 1 ? "" : std::string(within_);
}

void Walk::document(od::document& doc)
{
    if (doc.type().value() != od::json_type::object)
        throw NoObject();
    root(doc.get_object());
    // Text after the value: the document is at its end only when the location is past it.
    if (doc.current_location().error() != simdjson::OUT_OF_BOUNDS)
        throw simdjson::simdjson_error(simdjson::TRAILING_CONTENT);
}

void Walk::value(od::value value, int depth)
{
    switch (value.type().value()) {
    case od::json_type::object: {
        const char* start = value.raw_json_token().data();
        object(value.get_object(), deeper(depth), start);
        break;
    }
    case od::json_type::array: {
        const char* start = value.raw_json_token().data();
        array(value.get_array(), deeper(depth), start);
        break;
    }
    case od::json_type::string:
        (void)stringOf(value);
        break;
    case od::json_type::number:
        (void)numberOf(value);
        break;
    case od::json_type::boolean:
        (void)value.get_bool().value();
        break;
    case od::json_type::null:
        if (!value.is_null().value())
            throw simdjson::simdjson_error(simdjson::INCORRECT_TYPE);
        break;
    }
}

void Walk::object(od::object object, int depth, const char* start)
{
    KeySet keys;
    // Checked at once where it holds scalars alone, then passed over, as an
    // array is.
    if (FlatKeys flat; FlatScan(start).contents(&flat)) {
        for (std::size_t k = 0; k < flat.count; ++k)
            watch(keys, flat.keys[k], depth);
        (void)object.raw_json().value();
        return;
    }
    for (od::field field : object) {
        watch(keys, keyOf(field), depth);
        value(field.value(), depth);
    }
}

void Walk::array(od::array array, int depth, const char* start)
{
    // Checked at once where it holds scalars alone, then passed over:
    // reading a palette's numbers one by one took a third of the walk.
    if (FlatScan(start).contents(nullptr)) {
        (void)array.raw_json().value();
        return;
    }
    for (od::value element : array)
        value(element, depth);
}

void Walk::root(od::object root)
{
    KeySet keys;
    for (od::field field : root) {
        // Its spelling, taken before the key is read: reading it unescaped uses it up.
        const char* quote = field.key().raw() - 1;
        const std::string_view key = keyOf(field);
        watch(keys, key, 1);
        within_ = key;
        od::value member = field.value();
        const od::json_type type = member.type().value();
        if (key == "frames" && type == od::json_type::object)
            hashFrames(member.get_object());
        else if (key == "frames" && type == od::json_type::array)
            arrayFrames(member.get_array());
        else if (key == "meta" && type == od::json_type::object)
            meta(member.get_object());
        // A "frames" or "meta" of another type is not carried over: palcut writes its own.
        else if (extras_ != nullptr && key != "frames" && key != "meta")
            rootExtra(quote, key, member);
        else
            value(member, 1);
    }
}

void Walk::hashFrames(od::object frames)
{
    content_.frames.present = true;
    content_.hashFrames = true;
    for (od::field field : frames) {
        std::string name(keyOf(field));
        od::value frame = field.value();
        std::optional<Bounds> bounds;
        FrameRead read;
        FrameRead* extras = extras_ != nullptr ? &read : nullptr;
        if (frame.type().value() == od::json_type::object)
            bounds = frameOf(frame, deeper(2), nullptr, extras);
        else
            value(frame, 2);
        if (bounds)
            content_.frames.add(std::move(name), "frame", *bounds, limits_.width, limits_.height);
        else
            content_.frames.addMissing("frame " + quotedName(name) + " has no \"frame\" object");
        if (extras != nullptr)
            content_.frames.keep(read);
    }
}

void Walk::arrayFrames(od::array frames)
{
    content_.frames.present = true;
    std::size_t index = 0;
    for (od::value frame : frames) {
        std::optional<std::string> fileName;
        std::optional<Bounds> bounds;
        FrameRead read;
        FrameRead* extras = extras_ != nullptr ? &read : nullptr;
        if (frame.type().value() == od::json_type::object)
            bounds = frameOf(frame, deeper(2), &fileName, extras);
        else
            value(frame, 2);
        if (!fileName)
            content_.frames.addMissing("frames[" + std::to_string(index) + "] has no \"filename\" text");
        else if (!bounds)
            content_.frames.addMissing("frame " + quotedName(*fileName) + " has no \"frame\" object");
        else
            content_.frames.add(std::move(*fileName), "frame", *bounds, limits_.width, limits_.height);
        if (extras != nullptr)
            content_.frames.keep(read);
        ++index;
    }
}

// A frame's object: the members of its "frame" object, when it has one, its
// "filename" text when `fileName` asks for it, and its extras when `read`
// does.
std::optional<Bounds> Walk::frameOf(od::value frame, int depth, std::optional<std::string>* fileName,
                                    FrameRead* read)
{
    FrameMembers members;
    if (!FlatScan(frame.raw_json_token().data()).frame(members))
        return frameOf(frame.get_object(), depth, fileName, read);
    (void)frame.get_object().value().raw_json().value();
    return frameOf(members, depth, fileName, read);
}

std::optional<Bounds> Walk::frameOf(const FrameMembers& frame, int depth, std::optional<std::string>* fileName,
                                    FrameRead* read)
{
    std::optional<Bounds> found;
    KeySet keys;
    for (std::size_t i = 0; i < frame.count; i = frame.members[i].end) {
        const FrameMembers::Member& member = frame.members[i];
        watch(keys, member.key, depth);
        const char kind = member.value.front();
        if (kind == '{')
            watchKeys(frame, i, depth + 1);
        if (member.key == "frame" && kind == '{') {
            found.emplace();
            for (std::size_t k = i + 1; k < member.end; k = frame.members[k].end) {
                const FrameMembers::Member& number = frame.members[k];
                const auto at = std::find(std::begin(Bounds::Keys), std::end(Bounds::Keys), number.key);
                std::int64_t whole = 0;
                // Whole numbers of 18 digits at most: none is out of range.
                if (at != std::end(Bounds::Keys) && number.value.front() >= '0' && number.value.front() <= '9') {
                    std::from_chars(number.value.data(), number.value.data() + number.value.size(), whole);
                    found->numbers[at - std::begin(Bounds::Keys)] = Number{.signedValue = whole};
                }
            }
        } else if (fileName != nullptr && member.key == "filename" && kind == '"') {
            *fileName = std::string(member.value.substr(1, member.value.size() - 2));
        } else if (read != nullptr && !extras::frameOwns(member.key)) {
            frameExtra(frame, i, *read);
        }
    }
    return found;
}

void Walk::watchKeys(const FrameMembers& frame, std::size_t at, int depth)
{
    KeySet keys;
    for (std::size_t i = at + 1; i < frame.members[at].end; i = frame.members[i].end) {
        watch(keys, frame.members[i].key, depth);
        if (frame.members[i].value.front() == '{')
            watchKeys(frame, i, depth + 1);
    }
}

// frameExtra(quote, ...) for a member of a frame read at once.
void Walk::frameExtra(const FrameMembers& frame, std::size_t at, FrameRead& read)
{
    const FrameMembers::Member& member = frame.members[at];
    const auto numberIn = [&](std::string_view key) -> std::optional<double> {
        std::optional<double> found;
        for (std::size_t i = at + 1; i < member.end; i = frame.members[i].end)
            if (frame.members[i].key == key && frame.members[i].value.front() >= '0' &&
                frame.members[i].value.front() <= '9') {
                std::int64_t whole = 0;
                std::from_chars(frame.members[i].value.data(),
                                frame.members[i].value.data() + frame.members[i].value.size(), whole);
                found = double(whole);
            }
        return found;
    };
    const bool object = member.value.front() == '{';
    std::string fault;
    if (member.key == "duration") {
        read.duration = extras::durationOf(member.value, fault);
    } else if (member.key == "anchor") {
        if (object)
            read.pivot = extras::pivotOf(numberIn("x"), numberIn("y"), fault);
        else
            fault = extras::anchorNotAnObject(member.value);
    } else if (member.key == "palcut") {
        read.extras.palette.clear();
        for (std::size_t i = at + 1; object && i < member.end; i = frame.members[i].end)
            if (frame.members[i].key == "palette" && frame.members[i].value.front() == '[')
                read.extras.palette = flatPalette(frame.members[i].value);
    } else {
        const std::string_view spelling(member.key.data() - 1, member.key.size() + 2);
        extras::appendMember(read.extras.members, spelling, member.value);
    }
    if (read.fault.empty())
        read.fault = std::move(fault);
}

std::optional<Bounds> Walk::frameOf(od::object frame, int depth, std::optional<std::string>* fileName,
                                    FrameRead* read)
{
    std::optional<Bounds> found;
    KeySet keys;
    for (od::field field : frame) {
        const char* quote = field.key().raw() - 1;
        const std::string_view key = keyOf(field);
        watch(keys, key, depth);
        od::value member = field.value();
        const od::json_type type = member.type().value();
        if (key == "frame" && type == od::json_type::object)
            found = bounds(member.get_object(), deeper(depth));
        else if (fileName != nullptr && key == "filename" && type == od::json_type::string)
            *fileName = std::string(stringOf(member));
        else if (read != nullptr && !extras::frameOwns(key))
            frameExtra(quote, key, member, depth, *read);
        else
            value(member, depth);
    }
    return found;
}

Bounds Walk::bounds(od::object object, int depth)
{
    Bounds found;
    KeySet keys;
    for (od::field field : object) {
        const std::string_view key = keyOf(field);
        watch(keys, key, depth);
        od::value member = field.value();
        const auto k = std::find(std::begin(Bounds::Keys), std::end(Bounds::Keys), key) - std::begin(Bounds::Keys);
        if (k < 4 && member.type().value() == od::json_type::number)
            found.numbers[k] = numberOf(member);
        else
            value(member, depth);
    }
    return found;
}

void Walk::meta(od::object meta)
{
    KeySet keys;
    for (od::field field : meta) {
        const char* quote = field.key().raw() - 1;
        const std::string_view key = keyOf(field);
        watch(keys, key, 2);
        od::value member = field.value();
        if (key == "slices" && member.type().value() == od::json_type::array)
            slices(member.get_array());
        else if (extras_ != nullptr && key != "slices" && !extras::metaOwns(key))
            metaExtra(quote, key, member);
        else
            value(member, 2);
    }
}

void Walk::slices(od::array slices)
{
    constexpr int depth = 3;
    std::size_t index = 0;
    for (od::value slice : slices) {
        std::optional<std::string> name;
        std::optional<Bounds> bounds;
        if (slice.type().value() != od::json_type::object) {
            value(slice, depth);
        } else {
            const int inside = deeper(depth);
            KeySet keys;
            for (od::field field : slice.get_object()) {
                const std::string_view key = keyOf(field);
                watch(keys, key, inside);
                od::value member = field.value();
                const od::json_type type = member.type().value();
                if (key == "name" && type == od::json_type::string)
                    name = std::string(stringOf(member));
                else if (key == "keys" && type == od::json_type::array)
                    bounds = firstKeyBounds(member.get_array(), deeper(inside));
                else
                    value(member, inside);
            }
        }
        if (!name)
            content_.slices.addMissing("meta.slices[" + std::to_string(index) + "] has no \"name\" text");
        else if (!bounds)
            content_.slices.addMissing("slice " + quotedName(*name) + " has no \"bounds\" object in its first key");
        else
            content_.slices.add(std::move(*name), "slice", *bounds, limits_.width, limits_.height);
        ++index;
    }
    content_.slices.present = index > 0;
}

// The "bounds" of a slice's first key, the others read as any value.
std::optional<Bounds> Walk::firstKeyBounds(od::array keys, int depth)
{
    std::optional<Bounds> found;
    bool first = true;
    for (od::value key : keys) {
        if (!first || key.type().value() != od::json_type::object) {
            value(key, depth);
            first = false;
            continue;
        }
        first = false;
        const int inside = deeper(depth);
        KeySet names;
        for (od::field field : key.get_object()) {
            const std::string_view name = keyOf(field);
            watch(names, name, inside);
            od::value member = field.value();
            if (name == "bounds" && member.type().value() == od::json_type::object)
                found = bounds(member.get_object(), deeper(inside));
            else
                value(member, inside);
        }
    }
    return found;
}

// ---------------------------------------------------------------------------
// A sprite set's fields

std::string_view Walk::spelt(od::value member, int depth)
{
    const char* start = member.raw_json_token().data();
    const od::json_type type = member.type().value();
    if (type == od::json_type::object || type == od::json_type::array) {
        value(member, depth);
        return extras::enclosed(start);
    }
    std::string_view token = member.raw_json_token();
    while (!token.empty() && (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' || token.back() == '\r'))
        token.remove_suffix(1);
    value(member, depth);
    return token;
}

// A member of a frame that palcut does not own as a region's: its duration,
// its pivot, its "palcut" object, or one carried over.
void Walk::frameExtra(const char* quote, std::string_view key, od::value member, int depth, FrameRead& read)
{
    std::string fault;
    if (key == "duration") {
        read.duration = extras::durationOf(spelt(member, depth), fault);
    } else if (key == "anchor") {
        read.pivot = anchor(member, depth, fault);
    } else if (key == "palcut") {
        if (member.type().value() == od::json_type::object)
            read.extras.palette = palcut(member.get_object(), deeper(depth));
        else
            value(member, depth);
    } else {
        extras::appendMember(read.extras.members, extras::spelling(quote), spelt(member, depth));
    }
    if (read.fault.empty())
        read.fault = std::move(fault);
}

std::optional<Pivot> Walk::anchor(od::value member, int depth, std::string& fault)
{
    if (member.type().value() != od::json_type::object) {
        fault = extras::anchorNotAnObject(spelt(member, depth));
        return std::nullopt;
    }
    const int inside = deeper(depth);
    std::optional<double> x;
    std::optional<double> y;
    KeySet keys;
    for (od::field field : member.get_object()) {
        const std::string_view key = keyOf(field);
        watch(keys, key, inside);
        od::value number = field.value();
        if ((key == "x" || key == "y") && number.type().value() == od::json_type::number)
            (key == "x" ? x : y) = doubleOf(numberOf(number));
        else
            value(number, inside);
    }
    return extras::pivotOf(x, y, fault);
}

// A frame's "palcut" object: the sheet indices of its "palette".
std::vector<int> Walk::palcut(od::object object, int depth)
{
    std::vector<int> found;
    KeySet keys;
    for (od::field field : object) {
        const std::string_view key = keyOf(field);
        watch(keys, key, depth);
        od::value member = field.value();
        if (key == "palette" && member.type().value() == od::json_type::array)
            found = palette(member, depth);
        else
            value(member, depth);
    }
    return found;
}

// A palette's whole numbers within 0-255, the rest passed over.
std::vector<int> Walk::palette(od::value member, int depth)
{
    const char* start = member.raw_json_token().data();
    od::array entries = member.get_array();
    const int inside = deeper(depth);
    if (FlatScan(start).contents(nullptr))
        return flatPalette(entries.raw_json().value());
    std::vector<int> found;
    for (od::value entry : entries) {
        if (entry.type().value() != od::json_type::number) {
            value(entry, inside);
            continue;
        }
        const double index = doubleOf(numberOf(entry));
        if (index >= 0 && index < 256 && index == std::floor(index))
            found.push_back(int(index));
    }
    return found;
}

// A member of the top level other than the regions' lists.
void Walk::rootExtra(const char* quote, std::string_view key, od::value member)
{
    const std::string_view spelling = extras::spelling(quote);
    if (key == "animations" && member.type().value() == od::json_type::object)
        extras_->animations = extras::animationMembersOf(spelt(member, 1), limits_.maxRegions);
    else
        extras::appendMember(key == "animations" ? extras_->animationsMember : extras_->topMembers, spelling,
                             spelt(member, 1));
}

// A member of "meta" other than the slices and those palcut writes itself.
void Walk::metaExtra(const char* quote, std::string_view key, od::value member)
{
    if (key == "frameTags") {
        if (member.type().value() == od::json_type::array)
            extras_->frameTags = extras::frameTagsOf(spelt(member, 2), limits_.maxRegions);
        else
            value(member, 2);
        return;
    }
    extras::appendMember(extras_->metaMembers, extras::spelling(quote), spelt(member, 2));
}

// ---------------------------------------------------------------------------
// Reading

// The text of a data file as simdjson reads it: SIMDJSON_PADDING bytes
// past its end may be read. readDataFileText leaves that room; other text
// is copied to where it has it.
Content walkText(const std::string& text, const DataFileLimits& limits, DataFileExtras* extras)
{
    // A byte order mark is passed over, as nlohmann-json passes over it.
    const std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    const std::string_view json = std::string_view(text).substr(start);
    simdjson::padded_string copy;
    simdjson::padded_string_view padded(json, text.capacity() - start);
    if (text.capacity() - text.size() < simdjson::SIMDJSON_PADDING) {
        copy = simdjson::padded_string(json);
        padded = copy;
    }
    Content content(limits.maxRegions);
    content.frames.reserve(json.size(), extras != nullptr);
    content.slices.reserve(json.size(), false);
    try {
        od::parser parser;
        od::document doc = parser.iterate(padded);
        Walk(content, limits, extras).document(doc);
    } catch (const simdjson::simdjson_error& error) {
        if (error.error() == simdjson::MEMALLOC)
            throw std::bad_alloc();
        throw RegionError(jsonFault(text).value_or("not JSON: " + std::string(error.what())));
    } catch (const TooDeep&) {
        throw RegionError(jsonFault(text).value_or("not JSON: nested too deep"));
    } catch (const NoObject&) {
        throw RegionError(jsonFault(text).value_or(notADataFile().what()));
    }
    return content;
}

// Throws RegionError for the first name of the frames by name that appears
// again, if any. The frames' numbers go in one open-addressed table: a set
// of nodes took an allocation a name.
void checkRepeatedNames(const std::vector<NamedRegion>& frames)
{
    std::vector<std::uint32_t> slots(std::bit_ceil(2 * frames.size() + 1));  // a frame's number + 1; 0 for none
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::string& name = frames[i].name;
        for (std::size_t at = std::hash<std::string_view>()(name) & mask;; at = (at + 1) & mask) {
            if (slots[at] == 0) {
                slots[at] = std::uint32_t(i + 1);
                break;
            }
            if (frames[slots[at] - 1].name == name)
                throw RegionError("the name " + quotedName(name) + " appears twice");
        }
    }
}

// The regions of the list, once every rectangle is known to be fine, named by their files.
std::vector<NamedRegion> checkedRegions(Entries& list, const DataFileLimits& limits)
{
    if (list.partFault)
        throw RegionError(*list.partFault);
    if (list.boundsFault)
        throw RegionError(*list.boundsFault);
    if (list.outsideCount > 0) {
        std::string message = "regions outside the picture (" + std::to_string(limits.width) + " × " +
            std::to_string(limits.height) + "): ";
        for (std::size_t i = 0; i < list.outside.size(); ++i)
            message += (i == 0 ? "" : ", ") + list.outside[i];
        if (list.outsideCount > static_cast<long long>(list.outside.size()))
            message += " and " + std::to_string(list.outsideCount - static_cast<long long>(list.outside.size())) +
                " more";
        throw RegionError(message);
    }
    nameFiles(list.regions, limits.extension, limits.folder);
    return std::move(list.regions);
}

std::vector<NamedRegion> regionsOf(Content& content, const DataFileLimits& limits)
{
    if (content.repeatedKey)
        throw RegionError("the key " + quotedName(*content.repeatedKey) + " appears twice in one object" +
                          (content.repeatedWithin.empty() ? "" : " within " + quotedName(content.repeatedWithin)));
    // Slices, when there are any, are the regions: the frames are then a
    // pixel editor's animation frames.
    const bool slices = content.slices.present;
    if (!slices && !content.frames.present)
        throw notADataFile();
    Entries& list = slices ? content.slices : content.frames;
    if (list.overLimit())
        checkRegionCount(list.count, limits.maxRegions, "the data file");
    try {
        return checkedRegions(list, limits);
    } catch (const RegionError&) {
        // A name repeated among the frames by name comes before any other
        // fault of theirs. Where nothing else is at fault, naming the files
        // finds it anyway, so it is looked for only here.
        if (!slices && content.hashFrames)
            checkRepeatedNames(list.regions);
        throw;
    }
}

}  // namespace

std::string readDataFileText(const std::string& path)
{
    const fs::InputFile file = fs::InputFile::open(path);
    if (file.size() > MaxDataFileBytes)
        throw RegionError("the file holds " + std::to_string(file.size()) +
                          " bytes, more than a data file of regions may (" + std::to_string(MaxDataFileBytes >> 20) +
                          " MiB)");
    try {
        // Zeroed room past the end, so that the parser reads the text where it lies.
        std::string text(std::size_t(file.size()) + simdjson::SIMDJSON_PADDING, '\0');
        text.resize(file.readAt(0, reinterpret_cast<std::uint8_t*>(text.data()), std::size_t(file.size())));
        return text;
    } catch (const std::bad_alloc&) {
        throw RegionError("out of memory");
    }
}

std::vector<NamedRegion> readDataFile(const std::string& text, const DataFileLimits& limits)
{
    try {
        Content content = walkText(text, limits, nullptr);
        return regionsOf(content, limits);
    } catch (const std::bad_alloc&) {
        throw RegionError("out of memory");
    }
}

std::vector<NamedRegion> readDataFile(const std::string& text, const DataFileLimits& limits, DataFileExtras& extras)
{
    try {
        extras = {};
        Content content = walkText(text, limits, &extras);
        std::vector<NamedRegion> regions = regionsOf(content, limits);
        // Slices are the regions then: the frames are the editor's animation frames.
        if (content.slices.present)
            return regions;
        if (content.frames.extrasFault)
            throw RegionError(*content.frames.extrasFault);
        extras.frames = std::move(content.frames.extras);
        return regions;
    } catch (const std::bad_alloc&) {
        throw RegionError("out of memory");
    }
}

DataFileExtras readDataFileExtras(const std::string& text, std::vector<NamedRegion>& regions, long long limit)
{
    DataFileExtras extras;
    try {
        Content content = walkText(text, {INT_MAX, INT_MAX, "", "", limit}, &extras);
        Entries& frames = content.frames;
        if (content.slices.present || frames.regions.size() != regions.size())
            return extras;
        if (frames.extrasFault)
            throw RegionError(*frames.extrasFault);
        for (std::size_t i = 0; i < regions.size(); ++i) {
            regions[i].pivot = frames.regions[i].pivot;
            regions[i].duration = frames.regions[i].duration;
        }
        extras.frames = std::move(frames.extras);
    } catch (const std::bad_alloc&) {
        throw RegionError("out of memory");
    }
    return extras;
}

}  // namespace palcut::core
