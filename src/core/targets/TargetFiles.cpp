#include "core/targets/TargetFiles.h"

#include "core/plan/InParts.h"
#include "core/targets/TargetColours.h"
#include "core/targets/TargetJson.h"
#include "core/targets/TileEncoding.h"

#include <array>
#include <span>

namespace palcut::core {

namespace {

// Map entries below this many a part are written on one thread.
constexpr std::size_t MapEntriesPerPart = 32768;

// One of the data files: its extension and bytes.
struct Part {
    std::string_view extension;
    std::vector<std::uint8_t>* bytes;
};

std::vector<Part> partsOf(const Target& target, TargetData& data)
{
    std::vector<Part> parts{{"chr", &data.chr}};
    if (writesMap(target))
        parts.push_back({"map", &data.map});
    if (writesAttributes(target))
        parts.push_back({"attr", &data.attributes});
    if (writesPalette(target))
        parts.push_back({"pal", &data.palette});
    return parts;
}

std::vector<std::uint8_t> textBytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// "0x00, 0x1f, ..." 16 a line, each line begun with `lead`.
void appendHexLines(std::string& text, std::span<const std::uint8_t> bytes, std::string_view lead,
                    std::string_view separator)
{
    static constexpr char Digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const bool first = i % 16 == 0;
        if (first)
            text += lead;
        text += "0x";
        text += Digits[bytes[i] >> 4];
        text += Digits[bytes[i] & 15];
        const bool last = i + 1 == bytes.size() || i % 16 == 15;
        text += last ? "\n" : separator;
    }
}

std::string cSource(const std::string& symbol, const std::vector<Part>& parts, const Target& target)
{
    std::string text = "/* " + symbol + ": " + std::string(target.name) + " tiles, written by palcut */\n";
    for (const Part& part : parts) {
        const std::string name = symbol + "_" + std::string(part.extension);
        const std::string size = std::to_string(part.bytes->size());
        text += "\nconst unsigned char " + name + "[" + size + "] = {\n";
        appendHexLines(text, *part.bytes, "    ", ", ");
        text += "};\nconst unsigned int " + name + "_size = " + size + ";\n";
    }
    return text;
}

std::string cHeader(const std::string& symbol, const std::vector<Part>& parts)
{
    std::string guard;
    for (char c : symbol)
        guard += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    guard += "_H";
    std::string text = "#ifndef " + guard + "\n#define " + guard + "\n\n";
    for (const Part& part : parts) {
        const std::string name = symbol + "_" + std::string(part.extension);
        text += "extern const unsigned char " + name + "[" + std::to_string(part.bytes->size()) + "];\n";
        text += "extern const unsigned int " + name + "_size;\n";
    }
    return text + "\n#endif\n";
}

std::string asmSource(const std::string& symbol, const std::vector<Part>& parts, const Target& target)
{
    std::string text = "/* " + symbol + ": " + std::string(target.name) + " tiles, written by palcut */\n";
    text += "    .section .rodata\n";
    for (const Part& part : parts) {
        const std::string name = symbol + "_" + std::string(part.extension);
        text += "\n    .global " + name + "\n    .global " + name + "_size\n";
        text += "    .equ " + name + "_size, " + std::to_string(part.bytes->size()) + "\n";
        // Tile data goes to video memory by 16- and 32-bit transfers.
        text += "    .balign 4\n" + name + ":\n";
        appendHexLines(text, *part.bytes, "    .byte ", ",");
    }
    return text;
}

}  // namespace

TargetData targetData(const ArrangedTiles& arranged, const PlannedTiles& planned)
{
    const Target& target = arranged.target;
    TargetData data;
    const std::size_t size = std::size_t(target.tileWidth) * std::size_t(target.tileHeight);
    data.chr.reserve(std::size_t(tileBytes(target)) * std::size_t(arranged.tileCount()));
    for (std::size_t i = 0; i < std::size_t(arranged.tileCount()); ++i)
        appendTile(target, std::span(arranged.tiles.data() + i * size, size), data.chr);
    // A large sheet's map is hundreds of KiB, written in parts on several threads.
    const std::size_t entries = arranged.map.size();
    data.map.resize(entries * std::size_t(target.map.bytes));
    const bool perEntry = target.attributeFile == AttributeFile::PerEntry;
    if (perEntry)
        data.attributes.resize(entries * std::size_t(target.attributes.bytes));
    inParts(entries, partsFor(entries, MapEntriesPerPart), [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            writeMapEntry(target.map, arranged.map[i], data.map.data() + i * std::size_t(target.map.bytes));
            if (perEntry)
                writeMapEntry(target.attributes, arranged.map[i],
                              data.attributes.data() + i * std::size_t(target.attributes.bytes));
        }
    });
    if (target.attributeFile == AttributeFile::NesTable) {
        std::vector<int> palettes;
        palettes.reserve(arranged.map.size());
        for (const MapEntry& entry : arranged.map)
            palettes.push_back(entry.palette);
        data.attributes = nesAttributeTable(arranged.columns, arranged.rows, palettes);
    }
    if (writesPalette(target))
        for (const std::vector<int>& palette : planned.palettes)
            for (int entry = 0; entry < target.colours; ++entry)
                appendColour(target.colourEncoding,
                             std::size_t(entry) < palette.size()
                                 ? planned.sheetColours[std::size_t(palette[std::size_t(entry)])]
                                 : image::PaletteEntry{},
                             data.palette);
    return data;
}

std::optional<OutputFormat> outputFormatNamed(std::string_view name)
{
    for (OutputFormat format : {OutputFormat::Bin, OutputFormat::C, OutputFormat::Asm})
        if (formatName(format) == name)
            return format;
    return std::nullopt;
}

std::string_view formatName(OutputFormat format)
{
    switch (format) {
    case OutputFormat::C:
        return "c";
    case OutputFormat::Asm:
        return "asm";
    case OutputFormat::Bin:
        break;
    }
    return "bin";
}

std::string symbolName(std::string_view prefix)
{
    std::string symbol;
    for (char c : prefix) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        symbol += letter || (c >= '0' && c <= '9') ? c : '_';
    }
    if (symbol.empty() || (symbol[0] >= '0' && symbol[0] <= '9'))
        symbol.insert(symbol.begin(), '_');
    return symbol;
}

TargetFileSet targetFileSet(const ArrangedTiles& arranged, const PlannedTiles& planned, std::string_view prefix,
                            OutputFormat format)
{
    TargetData data = targetData(arranged, planned);
    const std::vector<Part> parts = partsOf(arranged.target, data);
    const std::string base(prefix);
    const std::string symbol = symbolName(prefix);
    TargetFileSet set;
    switch (format) {
    case OutputFormat::Bin:
        for (const Part& part : parts)
            set.files.push_back({base + "." + std::string(part.extension), std::move(*part.bytes)});
        break;
    case OutputFormat::C:
        set.files.push_back({base + ".c", textBytes(cSource(symbol, parts, arranged.target))});
        set.files.push_back({base + ".h", textBytes(cHeader(symbol, parts))});
        break;
    case OutputFormat::Asm:
        set.files.push_back({base + ".s", textBytes(asmSource(symbol, parts, arranged.target))});
        break;
    }
    set.jsonName = base + ".json";
    set.json = targetJson(arranged, planned, format);
    return set;
}

std::vector<NamedFile> targetFiles(const ArrangedTiles& arranged, const PlannedTiles& planned, std::string_view prefix,
                                   OutputFormat format)
{
    TargetFileSet set = targetFileSet(arranged, planned, prefix, format);
    set.files.push_back({set.jsonName, textBytes(set.json)});
    return std::move(set.files);
}

}  // namespace palcut::core
