#include "core/plan/PlanJson.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

namespace palcut::core {

namespace {

// A sheet's hundreds of thousands of tiles are written on several threads,
// each with this many at least.
constexpr std::size_t PiecesPerThread = 16384;
constexpr std::size_t MaxThreads = 8;
// The lines are made in blocks of this many pieces, each handed on as soon
// as the blocks before it are, into room that is used again: memory touched
// for the first time costs as much as making the text, and writes of less
// than a few hundred KB each to a file cost more.
constexpr std::size_t PiecesPerBlock = 8192;
// Blocks each thread may have made and not yet handed on.
constexpr std::size_t BlocksAhead = 1;
// About the length of a tile's line.
constexpr std::size_t BytesPerTile = 48;

void appendNumber(std::string& text, int value)
{
    std::array<char, 12> digits{};
    char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    text.append(digits.data(), std::size_t(end - digits.data()));
}

// A JSON string: names are UTF-8 already; quotes, backslashes and control
// characters are escaped.
void appendString(std::string& text, const std::string& value)
{
    static constexpr char Hex[] = "0123456789abcdef";
    text += '"';
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            text += '\\';
            text += c;
        } else if (byte < 0x20) {
            text += "\\u00";
            text += Hex[byte >> 4];
            text += Hex[byte & 15];
        } else {
            text += c;
        }
    }
    text += '"';
}

// A tile's line, written straight into room made for the longest it can be.
void appendTile(std::string& text, Rect r, int palette, bool first)
{
    const std::size_t start = text.size();
    text.resize(start + 96);
    char* at = text.data() + start;
    const auto put = [&](std::string_view part) {
        std::memcpy(at, part.data(), part.size());
        at += part.size();
    };
    const auto number = [&](int value) { at = std::to_chars(at, at + 12, value).ptr; };
    put(first ? "\n{\"x\":" : ",\n{\"x\":");
    number(r.left);
    put(",\"y\":");
    number(r.top);
    put(",\"w\":");
    number(r.width);
    put(",\"h\":");
    number(r.height);
    put(",\"palette\":");
    number(palette);
    put("}");
    text.resize(std::size_t(at - text.data()));
}

void appendRegion(std::string& text, const std::string& name, int palette, bool first)
{
    text += first ? "\n{\"name\":" : ",\n{\"name\":";
    appendString(text, name);
    text += ",\"palette\":";
    appendNumber(text, palette);
    text += '}';
}

// The sub-palettes as sheet indices, then as colours.
void appendPalettes(std::string& text, const PalettePlan& plan, const PaletteTable& table)
{
    text += "{\"palettes\":[";
    for (std::size_t p = 0; p < plan.palettes.size(); ++p) {
        text += p == 0 ? "[" : ",\n[";
        for (std::size_t k = 0; k < plan.palettes[p].size(); ++k) {
            if (k > 0)
                text += ',';
            appendNumber(text, plan.palettes[p][k]);
        }
        text += ']';
    }
    text += "],\n\"colors\":[";
    for (std::size_t p = 0; p < plan.palettes.size(); ++p) {
        text += p == 0 ? "[" : ",\n[";
        for (std::size_t k = 0; k < plan.palettes[p].size(); ++k) {
            const PaletteEntry& e = table[std::size_t(plan.palettes[p][k])];
            text += k == 0 ? "[" : ",[";
            appendNumber(text, e.peRed);
            text += ',';
            appendNumber(text, e.peGreen);
            text += ',';
            appendNumber(text, e.peBlue);
            text += ']';
        }
        text += ']';
    }
    text += "],\n\"pieces\":[";
}

}  // namespace

void writePlanJson(const PalettePlan& plan, const PlanPieces& pieces, const PaletteTable& table,
                   const std::function<void(std::string_view)>& out)
{
    std::string head;
    appendPalettes(head, plan, table);
    out(head);
    // Block k is made by thread k % threads into slot k % slots, which the
    // block `slots` before it has left once handed on.
    const std::size_t blocks = (pieces.size() + PiecesPerBlock - 1) / PiecesPerBlock;
    const std::size_t threads = std::clamp<std::size_t>(pieces.size() / PiecesPerThread, 1, MaxThreads);
    const std::size_t slots = threads * BlocksAhead;
    struct Slot {
        std::string text;
        std::atomic<bool> made{false};
    };
    std::vector<Slot> slot(slots);
    const auto makeBlock = [&](std::size_t k) {
        Slot& into = slot[k % slots];
        into.made.wait(true);
        into.text.clear();
        into.text.reserve(PiecesPerBlock * BytesPerTile);
        const std::size_t end = std::min(pieces.size(), (k + 1) * PiecesPerBlock);
        for (std::size_t i = k * PiecesPerBlock; i < end; ++i) {
            if (pieces.named())
                appendRegion(into.text, pieces.names[i], plan.paletteOf[i], i == 0);
            else
                appendTile(into.text, pieces.rects[i], plan.paletteOf[i], i == 0);
        }
        into.made.store(true);
        into.made.notify_all();
    };
    // With few pieces this thread makes the blocks too; otherwise it only
    // hands them on, which takes as long as making them.
    std::vector<std::thread> helpers;
    for (std::size_t t = 0; t < threads && threads > 1; ++t)
        helpers.emplace_back([&, t] {
            for (std::size_t k = t; k < blocks; k += threads)
                makeBlock(k);
        });
    for (std::size_t k = 0; k < blocks; ++k) {
        if (helpers.empty())
            makeBlock(k);
        Slot& from = slot[k % slots];
        from.made.wait(false);
        out(from.text);
        from.made.store(false);
        from.made.notify_all();
    }
    for (std::thread& helper : helpers)
        helper.join();
    std::string tail = "],\n\"optimal\":";
    tail += plan.optimal ? "true" : "false";
    tail += ",\"lowerBound\":";
    appendNumber(tail, plan.lowerBound);
    tail += "}\n";
    out(tail);
}

std::string planJson(const PalettePlan& plan, const PlanPieces& pieces, const PaletteTable& table)
{
    std::string text;
    writePlanJson(plan, pieces, table, [&text](std::string_view part) { text += part; });
    return text;
}

}  // namespace palcut::core
