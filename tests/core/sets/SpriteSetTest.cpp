// A data file's regions as a sprite set: animations from the names, the
// fields a set reads and writes, and what palcut does not own carried over.
// Written data files are read back with nlohmann-json, not palcut's reader.

#include "core/sets/SpriteSet.h"

#include "../PixelArt.h"
#include "core/cut/IndexedCut.h"
#include "core/files/DataFile.h"
#include "core/files/DataFileExtras.h"
#include "core/plan/PalettePlan.h"
#include "core/regions/RegionError.h"
#include "core/regions/RegionExport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace palcut::core {
namespace {

using Json = nlohmann::ordered_json;

TEST(Animations, AFrameIsNumberedByTheLastPartOfItsName)
{
    const struct {
        const char* name;
        const char* animation;  // none: no frame
        long long number;
    } cases[] = {
        {"walk/0", "walk", 0},      {"walk_12.png", "walk", 12},    {"a/run/3.BMP", "a/run", 3},
        {"hero_00_01", "hero_00", 1}, {"walk_007", "walk", 7},       {"walk", nullptr, 0},
        {"walk/", nullptr, 0},      {"_3", nullptr, 0},             {"walk/3a", nullptr, 0},
        {"walk-3", nullptr, 0},     {"walk/1234567890", nullptr, 0}, {"walk/-1", nullptr, 0},
    };
    for (const auto& c : cases) {
        const std::optional<FrameNumber> number = frameNumberOf(c.name);
        ASSERT_EQ(number.has_value(), c.animation != nullptr) << c.name;
        if (number) {
            EXPECT_EQ(number->animation, c.animation) << c.name;
            EXPECT_EQ(number->number, c.number) << c.name;
        }
    }
}

std::vector<NamedRegion> named(std::initializer_list<const char*> names)
{
    std::vector<NamedRegion> regions;
    int x = 0;
    for (const char* name : names)
        regions.push_back({name, {x++, 0, 1, 1}});
    return regions;
}

FrameTag tag(std::string name, std::string direction)
{
    FrameTag t;
    t.complete = true;
    t.name = std::move(name);
    t.direction = std::move(direction);
    return t;
}

TEST(Animations, FramesGoInNumberOrderAndTogetherWhereTheFirstIs)
{
    const std::vector<NamedRegion> regions = named({"walk/2", "gem", "walk/0", "run_1", "walk/1", "run_0", "bar"});
    const std::vector<FrameTag> tags{tag("run", "pingpong"), tag("gem", "reverse")};
    const std::vector<Animation> animations = animationsOf(regions, tags);
    ASSERT_EQ(animations.size(), 2u);
    EXPECT_EQ(animations[0].name, "walk");
    EXPECT_EQ(animations[0].frames, (std::vector<std::size_t>{2, 4, 0}));
    EXPECT_EQ(animations[0].direction, Direction::Forward) << "no tag of its name";
    EXPECT_EQ(animations[1].name, "run");
    EXPECT_EQ(animations[1].frames, (std::vector<std::size_t>{5, 3}));
    EXPECT_EQ(animations[1].direction, Direction::Pingpong);
    // Each animation where its first frame is in the file; the others where they are.
    EXPECT_EQ(setOrder(regions.size(), animations), (std::vector<std::size_t>{2, 4, 0, 1, 5, 3, 6}));
}

TEST(Animations, AMissingOrRepeatedFrameOrAnUnknownDirectionIsRefusedByName)
{
    const auto refusal = [](std::vector<NamedRegion> regions, std::vector<FrameTag> tags = {}) {
        try {
            animationsOf(regions, tags);
        } catch (const RegionError& failure) {
            return std::string(failure.what());
        }
        return std::string("accepted");
    };
    EXPECT_EQ(refusal(named({"walk/0", "walk/1", "walk/3", "walk/4"})),
              "the animation \"walk\" has no frame 2 (its frames run from 0 to 4)");
    EXPECT_EQ(refusal(named({"walk/1", "walk_01.png", "walk/2"})),
              "the animation \"walk\" has frame 1 twice: \"walk/1\" and \"walk_01.png\"");
    EXPECT_EQ(refusal(named({"walk/1", "walk/2"}), {tag("walk", "backwards")}),
              "the animation \"walk\" plays \"forward\", \"reverse\" or \"pingpong\", not \"backwards\"");
    EXPECT_EQ(refusal(named({"walk/5", "walk/6"})), "accepted") << "numbers need not start at 0";
}

// The sheet's found sprites, "hero_00", "hero_01", …, are no walk cycle: one
// of them taken out leaves the others as they were. A tag of their name, or
// a '/', makes them one all the same.
TEST(Animations, TheSheetsOwnNumberedNamesAreNoAnimationUnlessATagNamesIt)
{
    const std::vector<NamedRegion> found = named({"hero_00", "hero_02.png", "hero/0", "hero/1", "heros_0", "heros_1"});
    const std::vector<Animation> animations = animationsOf(found, {}, "hero");
    ASSERT_EQ(animations.size(), 2u);
    EXPECT_EQ(animations[0].frames, (std::vector<std::size_t>{2, 3}));
    EXPECT_EQ(animations[1].name, "heros");
    const std::vector<NamedRegion> tagged = named({"hero_0", "hero_1"});
    EXPECT_EQ(animationsOf(tagged, std::vector<FrameTag>{tag("hero", "forward")}, "hero").size(), 1u);
    EXPECT_THROW(animationsOf(named({"hero_0", "hero_2"}), {}, ""), RegionError) << "without a sheet, as before";
}

// Regions of a sheet: walk/0 and walk/1 in different colours and sizes,
// then a gem.
const image::Bitmap Sheet = pictureOf({"12.33.5", "21.34.5", "......."});

// A hand-edited data file: a pivot, a duration, a tag, and members of
// every level palcut does not own, spelt as a person or another tool would.
const std::string Edited = R"({"frames": {
  "walk/1.png": {"frame": {"x": 3, "y": 0, "w": 2, "h": 2}, "duration": 150, "anchor": {"x": 0.5, "y": 1},
                 "userData" :  {"hit": [1, 2.50], "note": "caf\u00e9"}},
  "gem.png": {"frame": {"x": 6, "y": 0, "w": 1, "h": 2}, "pivot": {"x": 3, "y": 4}},
  "walk/0.png": {"frame": {"x": 0, "y": 0, "w": 2, "h": 2}, "palcut": {"palette": [1, 2]}}
 },
 "animations": {"walk": ["stale.png"], "shine": ["gem.png"], "gone": ["walk/9.png"], "odd": 7},
 "meta": {"app": "TexturePacker", "image": "x.png", "smartupdate": "$Id$",
          "frameTags": [{"name": "walk", "from": 2, "to": 0, "direction": "pingpong"},
                        {"name": "all", "from": 0, "to": 1, "direction": "forward", "color": "#000000ff"},
                        {"name": "gone", "from": 0, "to": 0}]},
 "custom": [true, null, 1e3]
})";

SpriteSet setOf(const std::string& text, SetOptions options = {})
{
    std::vector<NamedRegion> regions = readDataFile(text, {7, 3, ".png", "", DefaultMaxTiles});
    DataFileExtras extras = readDataFileExtras(text, regions);
    return SpriteSet(Sheet, std::move(regions), std::move(extras), options);
}

// The data file RegionExport writes of the set, the set's palettes and text.
std::string dataOf(const SpriteSet& set, const OutputChoice& choice = {})
{
    RegionExportRequest request;
    request.regions = set.regions();
    request.choice = choice;
    request.format = PictureFormat::Png;
    request.sheet = {.image = "../sheet.png", .width = 7, .height = 3, .version = "9"};
    request.plans = set.outputPlans(choice);
    request.dataText = [&set](std::span<const DataFrame> frames, const DataSheet& sheet) {
        return set.dataText(frames, sheet);
    };
    return RegionExport(Sheet, std::move(request)).dataText();
}

TEST(SpriteSet, WritesItsFieldsAndCarriesOverWhatPalcutDoesNotOwnUnchanged)
{
    const SpriteSet set = setOf(Edited);
    const std::string text = dataOf(set);
    const Json data = Json::parse(text);
    // The walk's frames together, in number order, each with its duration.
    const std::vector<std::string> names{"walk/0.png", "walk/1.png", "gem.png"};
    std::vector<std::string> order;
    for (const auto& [name, frame] : data["frames"].items())
        order.push_back(name);
    EXPECT_EQ(order, names);
    EXPECT_EQ(data["frames"]["walk/0.png"]["duration"], 100) << "the default";
    EXPECT_EQ(data["frames"]["walk/1.png"]["duration"], 150);
    EXPECT_FALSE(data["frames"]["gem.png"].contains("duration")) << "no animation's";
    EXPECT_EQ(data["frames"]["walk/1.png"]["anchor"], Json::parse(R"({"x": 0.5, "y": 1})"));
    // Played there and back, as the tag of its name says; PixiJS's list plays it so.
    EXPECT_EQ(data["animations"]["walk"], Json::parse(R"(["walk/0.png", "walk/1.png"])"));
    EXPECT_EQ(data["meta"]["frameTags"][0], Json::parse(R"({"name":"walk","from":0,"to":1,"direction":"pingpong"})"));
    EXPECT_EQ(data["meta"]["image"], "../sheet.png");
    EXPECT_EQ(data["meta"]["app"], "palcut");
    // Carried over as the file spelt them: values, numbers and escapes (a key and its value one space apart).
    for (const char* spelt :
         {R"("userData": {"hit": [1, 2.50], "note": "caf\u00e9"})", R"("pivot": {"x": 3, "y": 4})",
          R"("smartupdate": "$Id$")", R"("custom": [true, null, 1e3])", R"("shine": ["gem.png"])", R"("odd": 7)"})
        EXPECT_NE(text.find(spelt), std::string::npos) << spelt << " in\n" << text;
    // A tag of other frames follows them to their places (walk/1, then gem: 1 to 2).
    EXPECT_EQ(data["meta"]["frameTags"][1],
              Json::parse(R"({"name":"all","from":1,"to":2,"direction":"forward","color":"#000000ff"})"));
    // An animation naming frames the file no longer has goes, with its tag.
    EXPECT_FALSE(data["animations"].contains("gone"));
    EXPECT_EQ(data["meta"]["frameTags"].size(), 2u);
    std::vector<NamedRegion> regions = readDataFile(Edited, {7, 3, ".png", "", DefaultMaxTiles});
    const DataFileExtras extras = readDataFileExtras(Edited, regions);
    EXPECT_EQ(set.staleAnimations(RegionExport(Sheet, {.regions = set.regions()}).frames()),
              std::vector<std::string>{"gone"});
    EXPECT_EQ(extras.frames[2].palette, (std::vector<int>{1, 2}));
}

// "frames" and "meta" are palcut's to write: one of another kind than it
// reads is not carried over beside its own, which would make the key come
// twice, a data file refused when read again.
TEST(SpriteSet, AFramesOrMetaOfAnotherKindIsNotCarriedOver)
{
    const std::string cases[] = {
        R"({"frames": {"walk/0.png": {"frame": {"x": 0, "y": 0, "w": 2, "h": 2}}}, "meta": [true, null]})",
        R"({"frames": 4, "meta": {"slices": [{"name": "walk/0", "keys": [{"frame": 0,
            "bounds": {"x": 0, "y": 0, "w": 2, "h": 2}}]}]}})",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        const std::string written = dataOf(setOf(text));
        for (const std::string key : {"\"frames\":", "\"meta\":"})
            EXPECT_EQ(written.find(key), written.rfind(key)) << key << " twice in\n" << written;
        EXPECT_EQ(readDataFile(written, {7, 3, ".png", "", DefaultMaxTiles}).size(), 1u);
    }
}

// Frames of no animation keep the fields of their own regions, and take
// those of the set that it has: its pivot, a sub-palette, members carried over.
TEST(SpriteSet, FramesOfNoAnimationTakeTheSetsFieldsItHasOnly)
{
    const std::string own = R"({"frames": {"a.png": {"frame": {"x": 0, "y": 0, "w": 2, "h": 2},
        "anchor": {"x": 0.25, "y": 0}, "duration": 80}, "b.png": {"frame": {"x": 6, "y": 0, "w": 1, "h": 2}}}})";
    const std::string carried = R"({"frames": {"a.png": {"frame": {"x": 0, "y": 0, "w": 2, "h": 2}},
        "b.png": {"frame": {"x": 6, "y": 0, "w": 1, "h": 2}, "userData": [1]}}})";
    const char* ownFields = R"({"anchor": {"x": 0.25, "y": 0}, "duration": 80})";
    const struct {
        const char* what;
        const std::string& text;
        SetOptions options;
        const char* a;  // the frame's members beyond its place in the sheet and its palette
        const char* b;
    } cases[] = {
        {"its own", own, {}, ownFields, "{}"},
        {"the set's pivot", own, {.pivot = Pivot{0.5F, 1.0F}}, ownFields, R"({"anchor": {"x": 0.5, "y": 1}})"},
        {"members carried", carried, {}, "{}", R"({"userData": [1]})"},
        {"a sub-palette", own, {.palette = {.palette = SetPalette::All, .colors = 4}},
         R"({"anchor": {"x": 0.25, "y": 0}, "duration": 80, "palcut": {"subPalette": 0}})",
         R"({"palcut": {"subPalette": 0}})"},
    };
    for (const auto& c : cases) {
        const Json frames = Json::parse(dataOf(setOf(c.text, c.options)))["frames"];
        const auto beyond = [&](const char* name) {
            Json fields = frames[name];
            for (const char* placed : {"frame", "rotated", "trimmed", "spriteSourceSize", "sourceSize"})
                fields.erase(placed);
            fields["palcut"].erase("palette");
            if (fields["palcut"].empty())
                fields.erase("palcut");
            return fields;
        };
        EXPECT_EQ(beyond("a.png"), Json::parse(c.a)) << c.what;
        EXPECT_EQ(beyond("b.png"), Json::parse(c.b)) << c.what;
        EXPECT_EQ(frames["b.png"]["trimmed"], false) << c.what;
    }
}

TEST(SpriteSet, ADurationOrPivotThatIsNoneIsRefusedNamingTheFrame)
{
    const auto refusal = [](const std::string& fields) {
        const std::string text = R"({"frames": {"a/0.png": {"frame": {"x": 0, "y": 0, "w": 1, "h": 1})" + fields +
            "}}}";
        std::vector<NamedRegion> regions = readDataFile(text, {7, 3, ".png", "", DefaultMaxTiles});
        try {
            readDataFileExtras(text, regions);
        } catch (const RegionError& failure) {
            return std::string(failure.what());
        }
        return std::string("accepted");
    };
    EXPECT_EQ(refusal(R"(, "duration": 0)"),
              "frame \"a/0.png\": \"duration\" must be a number of milliseconds above 0, not 0");
    EXPECT_EQ(refusal(R"(, "duration": -20)"),
              "frame \"a/0.png\": \"duration\" must be a number of milliseconds above 0, not -20");
    EXPECT_EQ(refusal(R"(, "duration": "100")"),
              "frame \"a/0.png\": \"duration\" must be a number of milliseconds above 0, not \"100\"");
    EXPECT_EQ(refusal(R"(, "anchor": {"x": 0.5, "y": 1.5})"),
              "frame \"a/0.png\": its pivot (\"anchor\") must lie within 0-1, not y 1.5");
    EXPECT_EQ(refusal(R"(, "anchor": {"x": 0.5})"), "frame \"a/0.png\": its pivot (\"anchor\") must have numbers "
                                                    "\"x\" and \"y\"");
    EXPECT_EQ(refusal(R"(, "anchor": [0, 1])"), "frame \"a/0.png\": its pivot (\"anchor\") must be an object of "
                                                "numbers \"x\" and \"y\", not [0, 1]");
    EXPECT_EQ(refusal(R"(, "duration": 16.5, "anchor": {"x": 0, "y": 1})"), "accepted");
}

TEST(SpriteSet, RegionsOfBackgroundAloneAreRefusedUnlessAllowed)
{
    const std::string text = R"({"frames": {"a.png": {"frame": {"x": 2, "y": 0, "w": 1, "h": 3}},
        "b.png": {"frame": {"x": 0, "y": 2, "w": 7, "h": 1}}, "c.png": {"frame": {"x": 0, "y": 0, "w": 1, "h": 1}}}})";
    try {
        setOf(text);
        FAIL() << "accepted";
    } catch (const EmptyRegions& failure) {
        EXPECT_STREQ(failure.what(), "regions hold only background: \"a.png\" and \"b.png\"");
    }
    EXPECT_EQ(setOf(text, {.allowEmpty = true}).regions().size(), 3u);
}

// The colours of a written frame, pixel by pixel.
std::vector<std::uint32_t> coloursOf(const image::Bitmap& bitmap)
{
    std::vector<std::uint32_t> colours;
    for (const int index : support::indicesOf(bitmap))
        colours.push_back(pixelOf(bitmap.palette()[std::size_t(index)]));
    return colours;
}

const std::string Walk = R"({"frames": {"walk/0.png": {"frame": {"x": 0, "y": 0, "w": 2, "h": 2}},
    "walk/1.png": {"frame": {"x": 3, "y": 0, "w": 2, "h": 2}}, "gem.png": {"frame": {"x": 6, "y": 0, "w": 1, "h": 2}}}})";

TEST(SpriteSet, AnAnimationsFramesShareOnePaletteInSheetOrder)
{
    const SpriteSet set = setOf(Walk, {.palette = {.palette = SetPalette::Animation, .first = 0}});
    const std::vector<OutputPlan> plans = set.outputPlans({});
    ASSERT_EQ(plans.size(), 3u);
    EXPECT_EQ(plans[0].sourceIndex, (std::vector<int>{0, 1, 2, 3, 4})) << "the kept-first colour, then by index";
    EXPECT_EQ(plans[1].sourceIndex, plans[0].sourceIndex);
    EXPECT_EQ(plans[2].sourceIndex, (std::vector<int>{0, 5})) << "a set of its own";
    const IndexedCut cutter(Sheet);
    for (std::size_t i = 0; i < 3; ++i) {
        const image::Bitmap written = cutter.cut(set.regions()[i].rect, plans[i]);
        EXPECT_EQ(coloursOf(written), coloursOf(cutter.cut(set.regions()[i].rect,
                                                          planOutput(cutter.analyse(set.regions()[i].rect),
                                                                     cutter.firstEntries(), {}))))
            << "the frame's own pixels, " << set.regions()[i].name;
    }
    // All: one palette; each file its own without K: none planned, today's cut.
    const SpriteSet all = setOf(Walk, {.palette = {.palette = SetPalette::All}});
    EXPECT_EQ(all.outputPlans({})[2].sourceIndex, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(setOf(Walk).outputPlans({}).empty());
}

TEST(SpriteSet, WithKTheSetsArePlannedIntoTheFewestSubPalettes)
{
    // walk {1,2,3,4} and gem {5} in sub-palettes of 5 with 0 kept first: two,
    // proven; the frames name theirs.
    const SpriteSet set = setOf(Walk, {.palette = {.palette = SetPalette::Animation, .colors = 5, .first = 0}});
    ASSERT_TRUE(set.palettes());
    EXPECT_EQ(set.palettes()->palettes.size(), 2u);
    EXPECT_TRUE(set.palettes()->optimal);
    const Json data = Json::parse(dataOf(set));
    EXPECT_EQ(data["frames"]["walk/0.png"]["palcut"]["subPalette"], data["frames"]["walk/1.png"]["palcut"]["subPalette"]);
    EXPECT_NE(data["frames"]["walk/0.png"]["palcut"]["subPalette"], data["frames"]["gem.png"]["palcut"]["subPalette"]);
    const auto refusal = [](SetPaletteRequest request) {
        try {
            setOf(Walk, {.palette = request});
        } catch (const PlanError& failure) {
            return std::string(failure.what());
        }
        return std::string("accepted");
    };
    EXPECT_EQ(refusal({.palette = SetPalette::Animation, .colors = 3}),
              "the animation \"walk\" uses 4 colours, more than the 3 a sub-palette holds");
    EXPECT_EQ(refusal({.palette = SetPalette::Animation, .colors = 4, .first = 5}),
              "the animation \"walk\" uses 4 colours besides the kept-first one, 5 with it, more than the 4 a "
              "sub-palette holds");
    EXPECT_EQ(refusal({.palette = SetPalette::All, .colors = 4}),
              "the set of all regions uses 5 colours, more than the 4 a sub-palette holds");
    EXPECT_EQ(refusal({.palette = SetPalette::Animation, .colors = 4}), "accepted");
}

}  // namespace
}  // namespace palcut::core
