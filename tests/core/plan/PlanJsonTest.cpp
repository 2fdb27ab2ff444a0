// The plan's JSON for sheets of many pieces, whose lines are made on several
// threads in blocks: read back with a JSON parser, every piece is there once,
// in its order, with its own sub-palette.
#include "core/plan/PlanJson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace palcut::core {
namespace {

PalettePlan threePalettes(std::size_t pieces)
{
    PalettePlan plan;
    plan.palettes = {{0, 1}, {0, 2, 5}, {0, 3}};
    for (std::size_t i = 0; i < pieces; ++i)
        plan.paletteOf.push_back(int(i * 7 % 3));
    plan.lowerBound = 3;
    plan.optimal = true;
    return plan;
}

TEST(PlanJson, EveryTileOfALargeSheetComesInItsOrderWithItsSubPalette)
{
    // Enough tiles for several threads and for each to make several blocks.
    constexpr std::size_t Count = 150000;
    PlanPieces pieces;
    for (std::size_t i = 0; i < Count; ++i)
        pieces.rects.push_back({int(i % 512) * 8, int(i / 512) * 8, 8, 8});
    const PalettePlan plan = threePalettes(Count);
    const nlohmann::json json = nlohmann::json::parse(planJson(plan, pieces, PaletteTable{}));
    ASSERT_EQ(json.at("pieces").size(), Count);
    for (std::size_t i = 0; i < Count; ++i) {
        const nlohmann::json& piece = json["pieces"][i];
        ASSERT_EQ(piece.at("x"), int(i % 512) * 8) << "piece " << i;
        ASSERT_EQ(piece.at("y"), int(i / 512) * 8) << "piece " << i;
        ASSERT_EQ(piece.at("w"), 8);
        ASSERT_EQ(piece.at("palette"), plan.paletteOf[i]) << "piece " << i;
    }
    EXPECT_EQ(json.at("palettes"), nlohmann::json::parse("[[0,1],[0,2,5],[0,3]]"));
    EXPECT_EQ(json.at("lowerBound"), 3);
    EXPECT_EQ(json.at("optimal"), true);
}

TEST(PlanJson, ManyNamedRegionsKeepTheirNamesEscaped)
{
    constexpr std::size_t Count = 40000;
    PlanPieces pieces;
    for (std::size_t i = 0; i < Count; ++i) {
        pieces.rects.push_back({0, 0, 1, 1});
        pieces.names.push_back("r\"" + std::to_string(i) + (i % 5 == 0 ? "\\\n" : ""));
    }
    const PalettePlan plan = threePalettes(Count);
    const nlohmann::json json = nlohmann::json::parse(planJson(plan, pieces, PaletteTable{}));
    ASSERT_EQ(json.at("pieces").size(), Count);
    for (std::size_t i = 0; i < Count; ++i) {
        ASSERT_EQ(json["pieces"][i].at("name"), pieces.names[i]) << "piece " << i;
        ASSERT_EQ(json["pieces"][i].at("palette"), plan.paletteOf[i]) << "piece " << i;
    }
}

}  // namespace
}  // namespace palcut::core
