#include "core/targets/TargetJson.h"

#include "core/plan/InParts.h"
#include "core/plan/HugePages.h"

#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

namespace palcut::core {

namespace {

void appendNumber(std::string& text, std::int64_t value)
{
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, std::size_t(end - digits));
}

void appendKey(std::string& text, std::string_view key, std::int64_t value)
{
    text += "\"";
    text += key;
    text += "\": ";
    appendNumber(text, value);
}

const char* boolean(bool value)
{
    return value ? "true" : "false";
}

void appendPalettes(std::string& text, const PlannedTiles& planned)
{
    text += "\"palettes\": [";
    for (std::size_t p = 0; p < planned.palettes.size(); ++p) {
        text += p ? ", [" : "[";
        for (std::size_t e = 0; e < planned.palettes[p].size(); ++e) {
            if (e)
                text += ", ";
            appendNumber(text, planned.palettes[p][e]);
        }
        text += "]";
    }
    text += "],\n\"colors\": [";
    for (std::size_t p = 0; p < planned.palettes.size(); ++p) {
        text += p ? ", [" : "[";
        for (std::size_t e = 0; e < planned.palettes[p].size(); ++e) {
            const image::PaletteEntry& c = planned.sheetColours[std::size_t(planned.palettes[p][e])];
            text += e ? ", [" : "[";
            appendNumber(text, c.peRed);
            text += ", ";
            appendNumber(text, c.peGreen);
            text += ", ";
            appendNumber(text, c.peBlue);
            text += "]";
        }
        text += "]";
    }
    text += "],\n";
}

// The characters of a number as to_chars writes it.
std::size_t digitsOf(std::int64_t value)
{
    std::size_t digits = value < 0 ? 2 : 1;
    for (std::uint64_t rest = value < 0 ? 0 - std::uint64_t(value) : std::uint64_t(value); rest >= 10; rest /= 10)
        ++digits;
    return digits;
}

// A boolean as JSON writes it.
struct Flag {
    bool value;
};

// The parts of one line of the JSON, written at `out`, or where `out` is
// null only counted.
class Line {
public:
    explicit Line(char* out) : out_(out) {}
    // Text known when compiled, copied without a call: lines are made by the
    // hundred thousand.
    template <std::size_t N>
    Line& operator<<(const char (&text)[N])
    {
        if (out_)
            std::memcpy(out_ + size_, text, N - 1);
        size_ += N - 1;
        return *this;
    }
    Line& operator<<(std::int64_t value)
    {
        const std::size_t digits = digitsOf(value);
        if (out_)
            std::to_chars(out_ + size_, out_ + size_ + digits, value);
        size_ += digits;
        return *this;
    }
    Line& operator<<(Flag flag) { return flag.value ? *this << "true" : *this << "false"; }
    std::size_t size() const { return size_; }

private:
    char* out_;
    std::size_t size_ = 0;
};

// Lines below this many a part are written on one thread.
constexpr std::size_t LinesPerPart = 16384;

// The lines of `count` items, each written by write(item, line), made on
// several threads: each part's length counted first, so that the text's
// room is known before any is written, then each part written at its place.
template <typename Write>
class Lines {
public:
    Lines(std::size_t count, Write write) : count_(count), parts_(partsFor(count, LinesPerPart)), write_(write)
    {
        offsets_.assign(parts_ + 1, 0);
        inParts(count_, parts_, [&](std::size_t part, std::size_t begin, std::size_t end) {
            Line line(nullptr);
            for (std::size_t i = begin; i < end; ++i)
                write_(i, line);
            offsets_[part + 1] = line.size();
        });
        for (std::size_t part = 0; part < parts_; ++part)
            offsets_[part + 1] += offsets_[part];
    }
    std::size_t size() const { return offsets_[parts_]; }
    void appendTo(std::string& text) const
    {
        const std::size_t at = text.size();
        text.resize(at + size());
        inParts(count_, parts_, [&](std::size_t part, std::size_t begin, std::size_t end) {
            Line line(text.data() + at + offsets_[part]);
            for (std::size_t i = begin; i < end; ++i)
                write_(i, line);
        });
    }

private:
    std::size_t count_;
    std::size_t parts_;
    Write write_;
    std::vector<std::size_t> offsets_;
};

}  // namespace

std::string targetJson(const ArrangedTiles& arranged, const PlannedTiles& planned, OutputFormat format)
{
    const Target& target = arranged.target;
    const std::size_t entries = arranged.map.size();
    const Lines map(entries, [&](std::size_t i, Line& line) {
        const MapEntry& entry = arranged.map[i];
        line << "{\"tile\": " << std::int64_t{entry.tile - arranged.options.baseTile}
             << ", \"palette\": " << std::int64_t{entry.palette - arranged.options.basePalette}
             << ", \"hflip\": " << Flag{entry.hflip} << ", \"vflip\": " << Flag{entry.vflip};
        i + 1 < entries ? line << "},\n" : line << "}\n";
    });
    const std::size_t tiles = arranged.firstAt.size();
    const Lines tileLines(tiles, [&](std::size_t i, Line& line) {
        line << "{\"column\": " << std::int64_t{arranged.firstAt[i].x}
             << ", \"row\": " << std::int64_t{arranged.firstAt[i].y};
        i + 1 < tiles ? line << "},\n" : line << "}\n";
    });
    std::size_t colours = 0;
    for (const std::vector<int>& palette : planned.palettes)
        colours += palette.size();
    // Room for it all at once: a large sheet's text is tens of MiB, and
    // growing it step by step would copy it as often and hold it twice. The
    // rest of the text is at most 24 bytes a colour and 512 more.
    std::string text;
    text.reserve(map.size() + tileLines.size() + 24 * colours + 512);
    takePagesNow(text.data(), text.capacity());
    text += "{\n\"target\": \"" + std::string(target.name) + "\",\n";
    appendKey(text, "tileWidth", target.tileWidth);
    text += ", ";
    appendKey(text, "tileHeight", target.tileHeight);
    text += ", ";
    appendKey(text, "columns", arranged.columns);
    text += ", ";
    appendKey(text, "rows", arranged.rows);
    text += ", ";
    appendKey(text, "x", planned.origin.x);
    text += ", ";
    appendKey(text, "y", planned.origin.y);
    text += ",\n\"format\": \"" + std::string(formatName(format)) + "\", ";
    appendKey(text, "colorsPerPalette", target.colours);
    text += ", ";
    appendKey(text, "maxPalettes", target.subPalettes);
    text += ", ";
    appendKey(text, "baseTile", arranged.options.baseTile);
    text += ", ";
    appendKey(text, "basePalette", arranged.options.basePalette);
    text += ",\n";
    appendPalettes(text, planned);
    text += "\"optimal\": ";
    text += boolean(planned.optimal);
    text += ", ";
    appendKey(text, "lowerBound", planned.lowerBound);
    text += ",\n\"map\": [\n";
    map.appendTo(text);
    text += "],\n\"tiles\": [\n";
    tileLines.appendTo(text);
    text += "]\n}\n";
    return text;
}

}  // namespace palcut::core
