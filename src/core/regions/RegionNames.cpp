#include "core/regions/RegionNames.h"

#include "core/cut/InParts.h"
#include "core/regions/RegionError.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <algorithm>
#include <array>
#include <climits>
#include <bit>
#include <cstdint>
#include <functional>
#include <optional>

namespace palcut::core {

namespace {

// A control character: C0 (NUL among them), DEL, or C1 (U+0080 to U+009F,
// which some terminals take for the start of a command). The text is UTF-8,
// where the C1 characters are C2 80 to C2 9F and 0xC2 is only ever a lead byte.
std::size_t controlAt(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F)
            return i;
        if (c == 0xC2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80)
            return i;
    }
    return std::string_view::npos;
}

// The checks that the name's own characters and parts pass.
void checkName(std::string_view name)
{
    if (name.empty())
        throw RegionError("a region has no name");
    if (!simdjson::validate_utf8(name.data(), name.size()))
        throw RegionError("the name " + quotedName(name) + " is not UTF-8 text");
    if (controlAt(name) != std::string_view::npos)
        throw RegionError("the name " + quotedName(name) + " holds a control character");
    if (name.front() == '/')
        throw RegionError("the name " + quotedName(name) + " is absolute: names are files inside the output folder");
    for (std::size_t begin = 0; begin <= name.size();) {
        const std::size_t slash = std::min(name.find('/', begin), name.size());
        const std::string_view part = name.substr(begin, slash - begin);
        if (part == "..")
            throw RegionError("the name " + quotedName(name) +
                              " holds \"..\": names are files inside the output folder");
        if (part.empty() || part == ".")
            throw RegionError("the name " + quotedName(name) + " has an empty or \".\" part between slashes");
        // Legal, but a file that lists hidden and a folder no one can tell apart.
        if (slash < name.size() && part.find_first_not_of(' ') == std::string_view::npos)
            throw RegionError("the name " + quotedName(name) + " has a folder of spaces only");
        if (slash == name.size() && part.size() == 4 && endsWithPictureExtension(part))
            throw RegionError("the name " + quotedName(name) + " is empty before its extension");
        begin = slash + 1;
    }
}

// The checks of the file name against the file system's limits.
void checkLength(std::string_view name, std::string_view fileName, std::string_view folder)
{
    for (std::size_t begin = 0; begin < fileName.size();) {
        const std::size_t slash = std::min(fileName.find('/', begin), fileName.size());
        if (slash - begin > NAME_MAX)
            throw RegionError("the name " + quotedName(name) + " has a part longer than " + std::to_string(NAME_MAX) +
                              " bytes, more than a file name may have");
        begin = slash + 1;
    }
    const std::size_t length = folder.empty() ? fileName.size() : folder.size() + 1 + fileName.size();
    if (length >= PATH_MAX)
        throw RegionError("the name " + quotedName(name) + " makes a path of " + std::to_string(length) +
                          " bytes, more than the " + std::to_string(PATH_MAX - 1) + " a path may have");
}

// Names are checked in parts at once (overParts) of at least this many.
constexpr std::size_t NamesInPart = 8192;

// The file names, each found by its text: one open-addressed table of their
// numbers, as a map of nodes would take an allocation for every name.
class NameTable {
public:
    explicit NameTable(const std::vector<std::string_view>& names)
        : names_(names), slots_(std::bit_ceil(2 * names.size() + 1))
    {
    }

    // The number of a name put in before that is the same text; otherwise
    // puts `number` in and gives it back.
    std::size_t put(std::size_t number)
    {
        std::uint32_t& slot = slots_[slotOf(names_[number])];
        if (slot == 0)
            slot = std::uint32_t(number + 1);
        return slot - 1;
    }
    // The number of the name that is this text, if it was put in.
    std::optional<std::size_t> find(std::string_view name) const
    {
        const std::uint32_t slot = slots_[slotOf(name)];
        return slot == 0 ? std::nullopt : std::optional<std::size_t>(slot - 1);
    }

private:
    // The slot holding the name, or the empty one where it would go.
    std::size_t slotOf(std::string_view name) const
    {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = std::hash<std::string_view>()(name) & mask;; at = (at + 1) & mask)
            if (slots_[at] == 0 || names_[slots_[at] - 1] == name)
                return at;
    }

    const std::vector<std::string_view>& names_;
    std::vector<std::uint32_t> slots_;  // a name's number + 1; 0 for none
};

// The regions' file names, checked as fileNamesOf checks them: each the
// region's own name where it ends in a picture file's extension, which takes
// no copy, or that name with the extension, made in `extended`.
struct FileNames {
    std::vector<std::string> extended;  // empty where the name is its file's
    std::vector<std::string_view> names;  // into the regions' names or `extended`
};

FileNames checkedFileNames(std::span<const NamedRegion> regions, std::string_view extension, std::string_view folder)
{
    FileNames files{std::vector<std::string>(regions.size()), std::vector<std::string_view>(regions.size())};
    std::vector<std::string_view>& fileNames = files.names;
    // Each name on its own, in parts at once: the first at fault is named.
    overParts(regions.size(), NamesInPart, [&](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i) {
            const std::string& name = regions[i].name;
            checkName(name);
            if (endsWithPictureExtension(name)) {
                fileNames[i] = name;
            } else {
                files.extended[i] = fileNameOf(name, extension);
                fileNames[i] = files.extended[i];
            }
            checkLength(name, fileNames[i], folder);
        }
    });
    NameTable table(fileNames);
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const std::size_t at = table.put(i);
        if (at == i)
            continue;
        const std::string& first = regions[at].name;
        const std::string& second = regions[i].name;
        if (first == second)
            throw RegionError("the name " + quotedName(first) + " appears twice");
        throw RegionError("the names " + quotedName(first) + " and " + quotedName(second) + " both make the file " +
                          quotedName(fileNames[i]));
    }
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const std::string_view fileName = fileNames[i];
        for (std::size_t slash = fileName.find('/'); slash != std::string_view::npos;
             slash = fileName.find('/', slash + 1)) {
            const std::optional<std::size_t> file = table.find(fileName.substr(0, slash));
            if (file)
                throw RegionError("the name " + quotedName(regions[i].name) + " needs a folder " +
                                  quotedName(fileNames[*file]) + " where the name " + quotedName(regions[*file].name) +
                                  " puts a file");
        }
    }
    return files;
}

}  // namespace

bool endsWithPictureExtension(std::string_view name)
{
    if (name.size() < 4)
        return false;
    // Lowered as ASCII: no other byte lowers to a letter of these in any locale.
    std::array<char, 4> tail{};
    std::transform(name.end() - 4, name.end(), tail.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    const std::string_view lowered(tail.data(), tail.size());
    return lowered == ".bmp" || lowered == ".png";
}

std::string fileNameOf(std::string_view name, std::string_view extension)
{
    if (endsWithPictureExtension(name))
        return std::string(name);
    std::string fileName;
    fileName.reserve(name.size() + extension.size());
    fileName += name;
    fileName += extension;
    return fileName;
}

std::vector<std::string> fileNamesOf(std::span<const NamedRegion> regions, std::string_view extension,
                                     std::string_view folder)
{
    const FileNames files = checkedFileNames(regions, extension, folder);
    return {files.names.begin(), files.names.end()};
}

void nameFiles(std::span<NamedRegion> regions, std::string_view extension, std::string_view folder)
{
    FileNames files = checkedFileNames(regions, extension, folder);
    for (std::size_t i = 0; i < regions.size(); ++i)
        if (!files.extended[i].empty())
            regions[i].name = std::move(files.extended[i]);
}

std::string quotedName(std::string_view name)
{
    // JSON leaves DEL and the C1 controls as they are; here they are escaped too.
    const std::string quoted =
        nlohmann::json(std::string(name)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string shown;
    shown.reserve(quoted.size());
    for (std::size_t begin = 0; begin < quoted.size();) {
        const std::size_t at = controlAt(std::string_view(quoted).substr(begin));
        if (at == std::string_view::npos) {
            shown.append(quoted, begin);
            break;
        }
        shown.append(quoted, begin, at);
        const std::size_t start = begin + at;
        const bool c1 = static_cast<unsigned char>(quoted[start]) == 0xC2;
        const auto code = static_cast<unsigned char>(quoted[start + (c1 ? 1 : 0)]);
        const char digits[] = "0123456789abcdef";
        shown += "\\u00";
        shown += digits[code >> 4];
        shown += digits[code & 15];
        begin = start + (c1 ? 2 : 1);
    }
    return shown;
}

}  // namespace palcut::core
