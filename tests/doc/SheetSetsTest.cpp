#include "doc/Sheet.h"
#include "doc/SheetAtlas.h"

#include "bmp/BmpFile.h"
#include "core/regions/RegionError.h"
#include "core/regions/RegionExport.h"
#include "support/Pictures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace palcut::doc {
namespace {

using core::NamedRegion;
using core::Pivot;
using core::Rect;
using nlohmann::json;

// clang-format off
// The sheet as the artist first drew it: sprites of 1, 2 and 3 on index 0.
const std::vector<std::string_view> Before = {
    ".11.........",
    ".11...22....",
    "......22....",
    "............",
    "..........3.",
    "............",
};
// And after: the 2s moved clear of their region, the 3 rubbed out, a row of 4s new.
const std::vector<std::string_view> After = {
    ".11.........",
    ".11.........",
    "............",
    ".......22...",
    "444....22...",
    "............",
};
// clang-format on

class SheetSetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        draw(Before);
        sheet.load(path("sheet.bmp"));
        sheet.findSprites(sheet.spriteSearch(), true);
        ASSERT_EQ(sheet.regions().size(), 3u);
    }
    void draw(const std::vector<std::string_view>& rows) const
    {
        bmp::saveToFile(support::pictureOf(rows, support::distinctPalette()), path("sheet.bmp"));
    }
    std::string path(const std::string& name) const { return temp_.path(name); }
    std::string textOf(const std::string& name) const
    {
        std::ifstream file(path(name));
        return {std::istreambuf_iterator<char>(file), {}};
    }

    const support::TempDir temp_{"palcut-sets"};
    Sheet sheet;
};

TEST_F(SheetSetsTest, APivotIsOneStepAndGoesIntoEveryDataFileTheRegionsAreWrittenTo)
{
    sheet.regionsSaved();
    EXPECT_EQ(sheet.setPivot(1, Pivot{0.5F, 1}), Changes(Change::Regions));
    EXPECT_EQ(sheet.regions()[1].pivot, (Pivot{0.5F, 1}));
    EXPECT_TRUE(sheet.regionsUnsaved()) << "closing the window would lose it";
    EXPECT_FALSE(sheet.setPivot(1, Pivot{0.5F, 1}).any()) << "the same pivot again changes nothing";
    sheet.undo();
    EXPECT_EQ(sheet.regions()[1].pivot, std::nullopt);
    sheet.redo();

    // The regions file, as engines read it: the pivot as the frame's "anchor".
    const json saved = json::parse(sheet.regionsText());
    EXPECT_EQ(saved["frames"]["sheet_1"]["anchor"], (json{{"x", 0.5}, {"y", 1}}));
    EXPECT_FALSE(saved["frames"]["sheet_0"].contains("anchor"));
    // And the data file of "Export Regions".
    const image::Bitmap picture = sheet.picture();
    const core::RegionExport exported(picture, sheet.regionsRequest(path("out")));
    EXPECT_EQ(json::parse(exported.dataText())["frames"]["sheet_1.bmp"]["anchor"], (json{{"x", 0.5}, {"y", 1}}));
}

TEST_F(SheetSetsTest, PivotsAndDurationsComeBackWithTheRegionsFile)
{
    // A file a user added a duration to by hand, and one region outside the picture.
    {
        std::ofstream file(path("sheet.json"));
        file << R"({"frames": {
            "walk/0": {"frame": {"x": 0, "y": 0, "w": 2, "h": 2}, "anchor": {"x": 0.25, "y": 1}, "duration": 80},
            "walk/1": {"frame": {"x": 6, "y": 1, "w": 2, "h": 2}},
            "far": {"frame": {"x": 40, "y": 0, "w": 2, "h": 2}, "anchor": {"x": 1, "y": 1}}}})";
    }
    const core::RegionsInPicture read = sheet.readRegions(textOf("sheet.json"));
    ASSERT_EQ(read.inside.size(), 2u);
    EXPECT_EQ(read.inside[0], (NamedRegion{"walk/0", {0, 0, 2, 2}, Pivot{0.25F, 1}, 80.0F}));
    EXPECT_EQ(read.inside[1], (NamedRegion{"walk/1", {6, 1, 2, 2}}));
    EXPECT_EQ(read.outside.at(0).pivot, (Pivot{1, 1})) << "read whole before it is parted";

    sheet.setRegions(read.inside);
    const json saved = json::parse(sheet.regionsText());
    EXPECT_EQ(saved["frames"]["walk/0"]["duration"], 80);
    EXPECT_EQ(saved["frames"]["walk/0"]["anchor"], (json{{"x", 0.25}, {"y", 1}}));

    EXPECT_THROW(sheet.readRegions(R"({"frames": {"a": {"frame": {"x": 0, "y": 0, "w": 2, "h": 2},
                                                      "anchor": {"x": 2, "y": 0}}}})"),
                 core::RegionError);
}

TEST_F(SheetSetsTest, UpdatingFollowsTheSpritesKeepsNamesAndPivotsAndIsOneStep)
{
    sheet.setPivot(1, Pivot{0.5F, 1});
    draw(After);
    sheet.load(path("sheet.bmp"));
    const std::vector<NamedRegion> before = sheet.regions().regions();

    const Sheet::Updated updated = sheet.updateRegions(sheet.spriteSearch());
    EXPECT_EQ(updated.found, 3u);
    EXPECT_TRUE(updated.changed.has(Change::Regions));
    ASSERT_EQ(sheet.regions().size(), 4u);
    EXPECT_EQ(sheet.regions()[0], (NamedRegion{"sheet_0", {1, 0, 2, 2}}));
    EXPECT_EQ(sheet.regions()[1], (NamedRegion{"sheet_1", {7, 3, 2, 2}, Pivot{0.5F, 1}}))
        << "moved clear of its region, it is known by its size and colours";
    EXPECT_EQ(sheet.regions()[2], (NamedRegion{"sheet_2", {10, 4, 1, 1}})) << "kept as it was";
    EXPECT_EQ(sheet.regions()[3], (NamedRegion{"sheet_3", {0, 4, 3, 1}}));
    EXPECT_EQ(updated.update.moved, std::vector<std::size_t>{1});
    EXPECT_EQ(updated.update.added, std::vector<std::size_t>{3});
    EXPECT_EQ(updated.update.leftOnBackground, std::vector<std::size_t>{2});

    sheet.undo();
    EXPECT_EQ(sheet.regions().regions(), before);
}

TEST_F(SheetSetsTest, TheCurrentRegionStaysCurrentAndTheFrameFollowsIt)
{
    draw(After);
    sheet.load(path("sheet.bmp"));
    sheet.selectRegion(1);
    const Sheet::Updated updated = sheet.updateRegions(sheet.spriteSearch());
    EXPECT_TRUE(updated.changed.has(Change::Frame));
    EXPECT_EQ(sheet.currentRegion(), 1u);
    EXPECT_EQ(sheet.frame(), (Rect{7, 3, 2, 2}));
}

TEST_F(SheetSetsTest, TheAtlasPacksTheRegionsAsTheirFilesAreNamedOnTheBackground)
{
    sheet.setPivot(0, Pivot{0.5F, 1});
    SheetAtlas atlas(sheet, {.atlasFile = path("out/atlas.png")});
    EXPECT_EQ(atlas.regions(), 3u);
    EXPECT_EQ(atlas.atlas().batch().dataFile(), path("out/atlas.json"));
    EXPECT_EQ(atlas.atlas().atlas().palette().at(0), support::distinctPalette()[0]) << "the background fills it";
    const json data = json::parse(atlas.atlas().dataText());
    EXPECT_EQ(data["meta"]["image"], "atlas.png");
    ASSERT_TRUE(data["frames"].contains("sheet_0.bmp"));
    EXPECT_EQ(data["frames"]["sheet_0.bmp"]["anchor"], (json{{"x", 0.5}, {"y", 1}}));
    EXPECT_FALSE(data.contains("animations")) << "the sheet's own numbered names are no animation";
}

TEST_F(SheetSetsTest, WhatKeepsTheRegionsFromAnAtlasIsNamed)
{
    const auto refusal = [&](const AtlasChoice& choice) {
        try {
            SheetAtlas atlas(sheet, choice);
        } catch (const std::exception& refused) {
            return std::string(refused.what());
        }
        return std::string();
    };
    EXPECT_EQ(refusal({.atlasFile = path("a.png"), .maxSize = 2}),
              "the regions need an atlas of 4 × 3, more than 2 × 2");

    sheet.setFrame({3, 3, 2, 2});
    sheet.addRegion();
    sheet.renameRegion(3, "empty");
    EXPECT_THROW(SheetAtlas(sheet, {.atlasFile = path("a.png")}), core::EmptyRegions);
    EXPECT_EQ(SheetAtlas(sheet, {.atlasFile = path("a.png"), .allowEmpty = true}).regions(), 4u);

    // A found sprite taken out leaves the others to pack; a gap in frames the
    // user numbered is refused.
    sheet.removeRegion(1);
    EXPECT_EQ(SheetAtlas(sheet, {.atlasFile = path("a.png"), .allowEmpty = true}).regions(), 3u);
    sheet.renameRegion(0, "walk_0");
    sheet.renameRegion(1, "walk_2");
    EXPECT_NE(refusal({.atlasFile = path("a.png"), .allowEmpty = true}).find("has no frame 1"), std::string::npos);
}

}  // namespace
}  // namespace palcut::doc
