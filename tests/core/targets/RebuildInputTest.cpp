// Reading written data back: hostile or damaged input is refused, naming
// what is wrong, before anything is allocated for it; the files on disk are
// read by the names PREFIX.json's own path gives.
#include "TargetSheets.h"

#include "base/FileErrors.h"
#include "fs/AtomicFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>

namespace palcut::core {
namespace {

using Json = nlohmann::ordered_json;

// A snes4 conversion of 3 x 2 tiles, two stored: a tile, also under its H
// flip and under two sub-palettes, and a tile of entry 3 only.
test::FileSet validFiles()
{
    test::PlannedGrid grid(3);
    grid.palettes({{0, 1, 2, 3}, {0, 5, 6}});
    const auto tile =
        test::drawn({"12......", "........", "........", "........", "........", "........", "........", "........"});
    grid.add(tile, 0).add(test::flipped(tile, 8, 8, true, false), 1).add(tile, 1);
    grid.add(tile, 0).add(tile, 0).add(std::vector<std::uint8_t>(64, 3), 0);
    const ArrangedTiles arranged = arrangeTiles(*findTarget("snes4"), grid.planned());
    return test::filesOf(targetFiles(arranged, grid.planned(), "p", OutputFormat::Bin), "p");
}

std::string refusal(const test::FileSet& files)
{
    try {
        rebuildTiles(test::jsonOf(files), test::readerOf(files));
    } catch (const TargetError& error) {
        return error.what();
    }
    return "(nothing refused)";
}

test::FileSet withJson(const std::function<void(Json&)>& change)
{
    test::FileSet files = validFiles();
    Json json = Json::parse(test::jsonOf(files));
    change(json);
    const std::string text = json.dump();
    files["json"].assign(text.begin(), text.end());
    return files;
}

test::FileSet withText(const std::string& text)
{
    test::FileSet files = validFiles();
    files["json"].assign(text.begin(), text.end());
    return files;
}

test::FileSet withFile(const std::string& extension, const std::function<void(std::vector<std::uint8_t>&)>& change)
{
    test::FileSet files = validFiles();
    change(files[extension]);
    return files;
}

TEST(RebuildInput, TheValidFilesReadBack)
{
    EXPECT_EQ(refusal(validFiles()), "(nothing refused)");
}

TEST(RebuildInput, DamagedOrHostileDataIsRefusedNamingWhatIsWrong)
{
    struct Case {
        const char* what;
        test::FileSet files;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"not JSON", withText("{\"target\": "), "not JSON: at byte "},
        {"a list", withText("[1, 2]"), "not a data file of tiles: it is a list, not an object"},
        {"nested deep in a key passed over", withText("{\"comment\": " + std::string(65, '[')),
         "nested more than 64 levels deep"},
        {"unknown target", withJson([](Json& j) { j["target"] = "c64"; }),
         "unknown target \"c64\"; the targets are gb, gbc, nes, snes2, snes4, snes8, gba4, gba8, md, sms, gg, pce, "
         "generic"},
        {"written as C", withJson([](Json& j) { j["format"] = "c"; }),
         "the data was written as \"c\"; only the binary files (\"bin\") are read back"},
        {"a key missing", withJson([](Json& j) { j.erase("rows"); }), "the key \"rows\" is missing"},
        {"a tile size the target lacks", withJson([](Json& j) { j["tileWidth"] = 16; }),
         "snes4 has tiles of 8 x 8, not 16 x 8"},
        {"a grid beyond every cap", withJson([](Json& j) { j["columns"] = std::int64_t{1} << 40; }),
         "\"columns\" is 1099511627776, out of the range 0 to 33554432"},
        {"a picture too large", withJson([](Json& j) {
             j["columns"] = 20000;
             j["rows"] = 20000;
         }),
         "the picture of the grid is too large: 160000 x 160000 is 25600000000 pixels, more than the limit of "
         "268435456"},
        {"a fraction", withJson([](Json& j) { j["rows"] = 2.5; }),
         "\"rows\" is a number with a fraction, not a whole number"},
        {"a negative base tile", withJson([](Json& j) { j["baseTile"] = -1; }),
         "\"baseTile\" is -1, out of the range 0 to 1023"},
        {"more map entries than the grid", withJson([](Json& j) { j["map"].push_back(j["map"][0]); }),
         "\"map\" has 7 entries; the grid of 3 x 2 tiles has 6"},
        {"a map entry short of a key", withJson([](Json& j) { j["map"][2].erase("vflip"); }),
         "\"map\" entry 2 needs \"tile\", \"palette\", \"hflip\" and \"vflip\" once each"},
        {"a map entry past the tiles", withJson([](Json& j) { j["map"][1]["tile"] = 9; }),
         "map entry 1 of the .map file (tile 0, sub-palette 1) is not the one \"map\" lists"},
        {"more sub-palettes than snes4 has", withJson([](Json& j) {
             for (int i = 0; i < 7; ++i) {
                 j["palettes"].push_back(j["palettes"][0]);
                 j["colors"].push_back(j["colors"][0]);
             }
         }),
         "\"palettes\" lists 9 sub-palettes from 0; snes4 has 8"},
        {"a sub-palette longer than any", withJson([](Json& j) { j["palettes"][0] = std::vector<int>(300, 1); }),
         "\"palettes\" entry 0 lists more than 256 entries"},
        {"an index past the sheet", withJson([](Json& j) { j["palettes"][0][1] = 256; }),
         "\"palettes\" entry 0 holds 256, out of the range 0 to 255"},
        {"colours not as many as entries", withJson([](Json& j) { j["colors"][1].erase(2); }),
         "sub-palette 1 has 3 entries (1 to 16, as many as its \"colors\")"},
        {"a colour of 4 channels", withJson([](Json& j) { j["colors"][0][0].push_back(1); }),
         "\"colors\" entry 0 has a colour of more than 3 channels"},
        {"one index, two colours", withJson([](Json& j) {
             j["colors"][1][0] = Json::array({1, 2, 3});
         }),
         "sheet index 0 has two colours in \"colors\""},
        {"more tiles than the grid", withJson([](Json& j) {
             for (int i = 0; i < 6; ++i)
                 j["tiles"].push_back(j["tiles"][0]);
         }),
         "\"tiles\" lists 8 tiles; the grid has 6 and snes4 maps tiles 0 to 1023"},
        {"a .chr file too short", withFile("chr", [](auto& b) { b.pop_back(); }),
         "the .chr file holds 63 bytes, not 64"},
        {"a .map file too long", withFile("map", [](auto& b) { b.push_back(0); }),
         "the .map file holds 13 bytes, not 12"},
        {"a .map entry that is not the JSON's", withFile("map", [](auto& b) { b[0] = 2; }),
         "map entry 0 of the .map file (tile 2, sub-palette 0) is not the one \"map\" lists"},
        {"a .pal colour that is not the sheet's", withFile("pal", [](auto& b) { b[2] ^= 0x01; }),
         "entry 1 of sub-palette 0 of the .pal file is not the colour of sheet index 1"},
        {"a tile entry past its sub-palette", withFile("chr", [](auto& b) { b[1] = 0x80; }),
         "map entry 1 shows entry 3 of sub-palette 1, which has 3 colours"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message = refusal(c.files);
        EXPECT_TRUE(message.starts_with(c.message)) << message;
    }
}

TEST(RebuildInput, KeysItDoesNotKnowArePassedOverWhateverTheyHold)
{
    EXPECT_EQ(refusal(withJson([](Json& j) {
                  j["comment"] = Json::parse(R"({"map": [1, 2], "palettes": {"a": [[[]]]}})");
                  j["extra"] = Json::array({Json::array({1.5, nullptr, "text"})});
                  // As deep as the reader goes: 64 levels, the top included.
                  j["deep"] = Json::parse(std::string(63, '[') + std::string(63, ']'));
              })),
              "(nothing refused)");
}

TEST(RebuildInput, TheFilesBesideTheJsonAreReadByItsOwnName)
{
    const support::TempDir temp("palcut-rebuild");
    const std::filesystem::path folder = temp.root();
    for (const auto& [extension, bytes] : validFiles()) {
        fs::AtomicFile file((folder / ("level." + extension)).string());
        file.write(bytes);
        file.commit();
    }
    const RebuiltTiles rebuilt = rebuildTilesFrom((folder / "level.json").string());
    EXPECT_EQ(rebuilt.picture.width(), 24);
    EXPECT_EQ(rebuilt.picture.scanLine(0)[1], 2);
    EXPECT_EQ(rebuilt.picture.scanLine(0)[16], 5);
    EXPECT_THROW(rebuildTilesFrom((folder / "level").string()), TargetError);
    std::filesystem::remove(folder / "level.pal");
    EXPECT_THROW(rebuildTilesFrom((folder / "level.json").string()), base::Exception);
}

}  // namespace
}  // namespace palcut::core
