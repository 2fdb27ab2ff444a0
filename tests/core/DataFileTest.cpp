#include "core/files/DataFile.h"

#include "core/files/DataFileExtras.h"

#include "core/regions/RegionError.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <string>
#include <vector>

namespace palcut::core {
namespace {

DataFileLimits limits(long long maxRegions = DefaultMaxTiles)
{
    DataFileLimits l;
    l.width = 64;
    l.height = 32;
    l.extension = ".png";
    l.folder = "out";
    l.maxRegions = maxRegions;
    return l;
}

const DataSheet Sheet{.image = "sheet.png", .width = 64, .height = 32, .version = "1.2.3"};

TEST(DataFile, IsWrittenInTheHashLayoutOneFrameALine)
{
    const std::vector<DataFrame> frames{
        {"a.png", {1, 2, 3, 4}, std::vector<int>{0, 5, 7}},
        {"walk/b.png", {10, 0, 6, 8}, std::nullopt},
        {"c.png", {1, 2, 3, 4}, std::vector<int>{255}, "a \"first\".png"},
        {"d.png", {1024, 2048, 65536, 1}, std::nullopt, "a.png"},
        {"e.png", {7, 7, 1, 1}, std::vector<int>{}}};
    EXPECT_EQ(dataFileText(frames, Sheet),
              "{\"frames\": {\n"
              "\t\"a.png\": {\"frame\":{\"x\":1,\"y\":2,\"w\":3,\"h\":4},\"rotated\":false,\"trimmed\":false,"
              "\"spriteSourceSize\":{\"x\":0,\"y\":0,\"w\":3,\"h\":4},\"sourceSize\":{\"w\":3,\"h\":4},"
              "\"palcut\":{\"palette\":[0,5,7]}},\n"
              "\t\"walk/b.png\": {\"frame\":{\"x\":10,\"y\":0,\"w\":6,\"h\":8},\"rotated\":false,\"trimmed\":false,"
              "\"spriteSourceSize\":{\"x\":0,\"y\":0,\"w\":6,\"h\":8},\"sourceSize\":{\"w\":6,\"h\":8}},\n"
              "\t\"c.png\": {\"frame\":{\"x\":1,\"y\":2,\"w\":3,\"h\":4},\"rotated\":false,\"trimmed\":false,"
              "\"spriteSourceSize\":{\"x\":0,\"y\":0,\"w\":3,\"h\":4},\"sourceSize\":{\"w\":3,\"h\":4},"
              "\"palcut\":{\"palette\":[255],\"sameAs\":\"a \\\"first\\\".png\"}},\n"
              "\t\"d.png\": {\"frame\":{\"x\":1024,\"y\":2048,\"w\":65536,\"h\":1},\"rotated\":false,"
              "\"trimmed\":false,\"spriteSourceSize\":{\"x\":0,\"y\":0,\"w\":65536,\"h\":1},"
              "\"sourceSize\":{\"w\":65536,\"h\":1},\"palcut\":{\"sameAs\":\"a.png\"}},\n"
              "\t\"e.png\": {\"frame\":{\"x\":7,\"y\":7,\"w\":1,\"h\":1},\"rotated\":false,\"trimmed\":false,"
              "\"spriteSourceSize\":{\"x\":0,\"y\":0,\"w\":1,\"h\":1},\"sourceSize\":{\"w\":1,\"h\":1},"
              "\"palcut\":{\"palette\":[]}}\n"
              "},\n"
              "\"meta\": {\"app\":\"palcut\",\"version\":\"1.2.3\",\"image\":\"sheet.png\",\"format\":\"I8\","
              "\"size\":{\"w\":64,\"h\":32},\"scale\":\"1\"}\n"
              "}\n");
    EXPECT_EQ(dataFileText({}, Sheet),
              "{\"frames\": {},\n"
              "\"meta\": {\"app\":\"palcut\",\"version\":\"1.2.3\",\"image\":\"sheet.png\","
              "\"format\":\"I8\",\"size\":{\"w\":64,\"h\":32},\"scale\":\"1\"}\n"
              "}\n");
}

TEST(DataFile, ReadsBackWhatItWrites)
{
    // Names that need escaping, in an order no sorting would give.
    const std::vector<DataFrame> frames{{"z \"quoted\".png", {0, 0, 64, 32}, std::vector<int>{3}},
                                        {"b/é.png", {63, 31, 1, 1}, std::nullopt},
                                        {"a\\b.bmp", {5, 6, 7, 8}, std::vector<int>{}}};
    const std::vector<NamedRegion> expected{
        {"z \"quoted\".png", {0, 0, 64, 32}}, {"b/é.png", {63, 31, 1, 1}}, {"a\\b.bmp", {5, 6, 7, 8}}};
    EXPECT_EQ(readDataFile(dataFileText(frames, Sheet), limits()), expected);
    EXPECT_TRUE(readDataFile(dataFileText({}, Sheet), limits()).empty());
}

TEST(DataFile, ReadsTheThreeLayoutsAlike)
{
    const std::string hash = R"({"frames": {
        "idle.png": {"frame": {"x": 0, "y": 0, "w": 16, "h": 16}, "rotated": false},
        "run": {"frame": {"x": 16, "y": 0, "w": 16, "h": 24}}
    }, "meta": {"app": "a packer"}})";
    const std::string array = R"({"frames": [
        {"filename": "idle.png", "frame": {"x": 0, "y": 0, "w": 16, "h": 16}},
        {"filename": "run", "frame": {"x": 16, "y": 0, "w": 16, "h": 24}, "duration": 100}
    ]})";
    // A pixel editor's file: its frames are the animation's, the slices are the regions.
    const std::string slices = R"({"frames": {"sheet 0.aseprite": {"frame": {"x": 0, "y": 0, "w": 64, "h": 32}}},
        "meta": {"slices": [
            {"name": "idle.png", "color": "#0000ffff", "keys": [{"frame": 0, "bounds": {"x": 0, "y": 0, "w": 16, "h": 16}}]},
            {"name": "run", "keys": [{"frame": 0, "bounds": {"x": 16, "y": 0, "w": 16, "h": 24}},
                                     {"frame": 3, "bounds": {"x": 1, "y": 1, "w": 1, "h": 1}}]}
        ]}})";
    const std::vector<NamedRegion> expected{{"idle.png", {0, 0, 16, 16}}, {"run.png", {16, 0, 16, 24}}};
    EXPECT_EQ(readDataFile(hash, limits()), expected);
    EXPECT_EQ(readDataFile(array, limits()), expected);
    EXPECT_EQ(readDataFile(slices, limits()), expected);
    // Without slices the frames are the regions.
    EXPECT_EQ(readDataFile(R"({"frames": {"sheet 0.aseprite": {"frame": {"x": 0, "y": 0, "w": 64, "h": 32}}},
                               "meta": {"slices": []}})",
                           limits()),
              (std::vector<NamedRegion>{{"sheet 0.aseprite.png", {0, 0, 64, 32}}}));
}

// The message readDataFile refuses the text with.
std::string refusal(const std::string& text, const DataFileLimits& l = limits())
{
    try {
        readDataFile(text, l);
        return "";
    } catch (const RegionError& e) {
        return e.what();
    }
}

std::string hashOf(const std::string& frames)
{
    return "{\"frames\": {" + frames + "}}";
}

std::string frame(const std::string& name, const std::string& rect)
{
    return "\"" + name + "\": {\"frame\": " + rect + "}";
}

TEST(DataFile, RefusesBadInputSayingWhatIsWrong)
{
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"{\"frames\": {\n  \"a\": {\"frame\": {\"x\": 1,, }}}}",
         "not JSON: line 2, column 26: syntax error while parsing object key - unexpected ','; expected string "
         "literal"},
        {"{\n\n",
         "not JSON: line 3, column 1: syntax error while parsing object key - unexpected end of input; "
         "expected string literal"},
        {"",
         "not JSON: line 1, column 1: syntax error while parsing value - unexpected end of input; "
         "expected '[', '{', or a literal"},
        {hashOf(frame("a", "{\"x\": 0, \"y\": 0, \"w\": 4, \"h\": 1e400}")),
         "not JSON: number overflow parsing '1e400'"},
        {"[1, 2]",
         "not a data file of regions: it has neither \"frames\" (an object or an array) nor \"meta\".\"slices\""},
        {"{\"frames\": \"a.png\"}",
         "not a data file of regions: it has neither \"frames\" (an object or an array) nor \"meta\".\"slices\""},
        {"{\"meta\": {\"slices\": {}}}",
         "not a data file of regions: it has neither \"frames\" (an object or an array) nor \"meta\".\"slices\""},
        {hashOf("\"a\": {\"x\": 1}"), "frame \"a\" has no \"frame\" object"},
        {hashOf(frame("a", "{\"x\": 0, \"y\": 0, \"w\": 4}")), "frame \"a\": \"h\" is missing or not a whole number"},
        {hashOf(frame("a", "{\"x\": 0.5, \"y\": 0, \"w\": 4, \"h\": 4}")),
         "frame \"a\": \"x\" is missing or not a whole number"},
        {hashOf(frame("a", "{\"x\": \"1\", \"y\": 0, \"w\": 4, \"h\": 4}")),
         "frame \"a\": \"x\" is missing or not a whole number"},
        {hashOf(frame("a", "{\"x\": 0, \"y\": -3, \"w\": 4, \"h\": 4}")), "frame \"a\" has a negative \"y\" (-3)"},
        {hashOf(frame("a", "{\"x\": 0, \"y\": 0, \"w\": 4, \"h\": 0}")), "frame \"a\" is empty (w 4, h 0)"},
        {hashOf(frame("a", "{\"x\": 60, \"y\": 0, \"w\": 5, \"h\": 4}") + "," +
                frame("b", "{\"x\": 0, \"y\": 0, \"w\": 4, \"h\": 4}") + "," +
                frame("c", "{\"x\": 0, \"y\": 30, \"w\": 1, \"h\": 99999999999999999999}")),
         "regions outside the picture (64 × 32): \"a\" (x 60, y 0, w 5, h 4), "
         "\"c\" (x 0, y 30, w 1, h 1e+20)"},
        {hashOf(frame("a", "{\"x\": 0, \"y\": 0, \"w\": 4, \"h\": 4}") + "," +
                frame("a", "{\"x\": 8, \"y\": 0, \"w\": 4, \"h\": 4}")),
         "the name \"a\" appears twice"},
        {"{\"frames\": {" + frame("a", "{\"x\": 0, \"y\": 0, \"w\": 4, \"h\": 4}") + "},\n \"frames\": {" +
             frame("b", "{\"x\": 8, \"y\": 0, \"w\": 4, \"h\": 4}") + "}}",
         "the key \"frames\" appears twice in one object"},
        {hashOf(frame("a", "{\"x\": 0, \"y\": 0, \"w\": 4, \"h\": 4, \"x\": 8}")),
         "the key \"x\" appears twice in one object within \"frames\""},
        {"{\"frames\": [{\"filename\": \"a\", \"filename\": \"b\", \"frame\": {\"x\": 0, \"y\": 0, \"w\": 4, \"h\": "
         "4}}]}",
         "the key \"filename\" appears twice in one object within \"frames\""},
        {hashOf(frame("a", "{\"x\": 0, \"y\": 0, \"w\": 4, \"h\": 4}") + "," +
                frame("a.png", "{\"x\": 8, \"y\": 0, \"w\": 4, \"h\": 4}")),
         "the names \"a\" and \"a.png\" both make the file \"a.png\""},
        {hashOf(frame("../a", "{\"x\": 0, \"y\": 0, \"w\": 4, \"h\": 4}")),
         "the name \"../a\" holds \"..\": names are files inside the output folder"},
        {hashOf(frame("/tmp/a", "{\"x\": 0, \"y\": 0, \"w\": 4, \"h\": 4}")),
         "the name \"/tmp/a\" is absolute: names are files inside the output folder"},
        {hashOf(frame("a\\u0000", "{\"x\": 0, \"y\": 0, \"w\": 4, \"h\": 4}")),
         "the name \"a\\u0000\" holds a control character"},
        {"{\"frames\": [{\"name\": \"a\", \"frame\": {\"x\": 0, \"y\": 0, \"w\": 4, \"h\": 4}}]}",
         "frames[0] has no \"filename\" text"},
        {"{\"frames\": [{\"filename\": \"a\"}]}", "frame \"a\" has no \"frame\" object"},
        {"{\"meta\": {\"slices\": [{\"name\": \"a\", \"keys\": []}]}}",
         "slice \"a\" has no \"bounds\" object in its first key"},
        {"{\"meta\": {\"slices\": [{\"keys\": []}]}}", "meta.slices[0] has no \"name\" text"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(c.text), c.message) << c.text;
}

const std::string Rect4 = "{\"x\": 0, \"y\": 0, \"w\": 4, \"h\": 4}";

TEST(DataFile, ReadsNumbersOfManyDigitsAsNlohmannJsonDoes)
{
    // Fractions of twenty digits and more: whole numbers, a pivot and a
    // palette entry, each as exact as the text.
    const std::string text = R"({"frames": {"a": {"frame": {"x": 16.00000000000000000000, "y": 1.0e0,
        "w": 2.000000000000000000001, "h": 4}, "anchor": {"x": 0.44444444444444444444, "y": 1.00000000000000000000},
        "palcut": {"palette": [7.00000000000000000000]}}}})";
    DataFileExtras extras;
    const std::vector<NamedRegion> regions = readDataFile(text, limits(), extras);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].rect, (Rect{16, 1, 2, 4}));
    EXPECT_EQ(regions[0].pivot, (Pivot{0.44444444444444444444F, 1.0F}));
    EXPECT_EQ(extras.frames.at(0).palette, (std::vector<int>{7}));
    EXPECT_EQ(refusal(hashOf(frame("b", R"({"x": 0.50000000000000000001, "y": 0, "w": 1, "h": 1})"))),
              "frame \"b\": \"x\" is missing or not a whole number");
}

TEST(DataFile, ReadsASpriteSetsFieldsInTheSamePassAsItsRegions)
{
    // Palettes of scalars alone and of other values, and members carried over
    // as spelt, escaped keys among them.
    const std::string text = R"({"frames": [
        {"filename": "a", "frame": {"x": 0, "y": 0, "w": 4, "h": 4}, "duration": 1e2,
         "palcut": {"palette": [5, -1, 256, "x", null, 7]}, "k\u0041" : {"q": [1, "}"]}},
        {"frame": {"x": 4, "y": 0, "w": 4, "h": 4}, "palcut": {"palette": [3, 1e2, -0, [1], 2.0]},
         "anchor": {"x": 0.25, "y": 1}, "filename": "b", "note": "caf\u00e9"}],
     "animations": 7, "meta": {"app": "x", "layers" : [ ], "frameTags": [{"name": "t", "from": 0, "to": 1}]},
     "custom": true})";
    DataFileExtras extras;
    const std::vector<NamedRegion> regions = readDataFile(text, limits(), extras);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].duration, 100.0F);
    EXPECT_EQ(regions[1].pivot, (Pivot{0.25F, 1.0F}));
    ASSERT_EQ(extras.frames.size(), 2u);
    EXPECT_EQ(extras.frames[0].palette, (std::vector<int>{5, 7}));
    EXPECT_EQ(extras.frames[1].palette, (std::vector<int>{3, 100, 0, 2}));
    EXPECT_EQ(extras.frames[0].members, R"("k\u0041": {"q": [1, "}"]})");
    EXPECT_EQ(extras.frames[1].members, R"("note": "caf\u00e9")");
    EXPECT_EQ(extras.animationsMember, R"("animations": 7)");
    EXPECT_EQ(extras.metaMembers, R"("layers": [ ])");
    EXPECT_EQ(extras.topMembers, R"("custom": true)");
    ASSERT_EQ(extras.frameTags.size(), 1u);
    EXPECT_TRUE(extras.frameTags[0].complete);
    // A "meta" or "frames" of another type is not carried over: written again
    // beside palcut's own, it would make a file that is refused.
    DataFileExtras other;
    readDataFile(R"({"frames": 5, "meta": {"slices": [{"name": "s", "keys": [{"bounds":
                     {"x": 0, "y": 0, "w": 2, "h": 2}}]}]}})",
                 limits(), other);
    EXPECT_EQ(other.topMembers, "");
    readDataFile(R"({"frames": {"a": {"frame": {"x": 0, "y": 0, "w": 1, "h": 1}}}, "meta": [1]})", limits(), other);
    EXPECT_EQ(other.topMembers, "");

    // A fault of the regions comes before one of a duration; slices, when
    // they are the regions, take no frame's duration.
    const auto refusal = [](const std::string& file) {
        DataFileExtras read;
        try {
            readDataFile(file, limits(), read);
        } catch (const RegionError& failure) {
            return std::string(failure.what());
        }
        return std::string("accepted, ") + std::to_string(read.frames.size()) + " frames";
    };
    const std::string badDuration = R"("a": {"frame": {"x": 0, "y": 0, "w": 4, "h": 4}, "duration": 0})";
    EXPECT_EQ(refusal(R"({"frames": {)" + badDuration + R"(, "b": {"frame": {"x": 90, "y": 0, "w": 4, "h": 4}}}})"),
              "regions outside the picture (64 × 32): \"b\" (x 90, y 0, w 4, h 4)");
    EXPECT_EQ(refusal(R"({"frames": {)" + badDuration + "}}"),
              "frame \"a\": \"duration\" must be a number of milliseconds above 0, not 0");
    EXPECT_EQ(refusal(R"({"frames": {)" + badDuration + R"(}, "meta": {"slices": [{"name": "s", "keys": [{"bounds":
                  {"x": 0, "y": 0, "w": 2, "h": 2}}]}]}})"),
              "accepted, 0 frames");
}

TEST(DataFile, RefusesANulByteOutsideAStringWhereItLies)
{
    // A NUL byte would end the text for nlohmann-json, so that what follows
    // it passed unread.
    const std::string valid = hashOf(frame("a", Rect4));
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {valid + std::string("\0 garbage {{{", 13),
         "not JSON: line 1, column " + std::to_string(valid.size() + 1) +
             ": a NUL byte, which JSON does not allow there"},
        {std::string("{\"frames\":\n {\0}}", 16), "not JSON: line 2, column 3: a NUL byte, which JSON does not allow there"},
        // Inside a string, the parser's own words.
        {std::string("{\"frames\": {\"a\0\": 1}}", 22),
         "not JSON: line 1, column 15: syntax error while parsing object key - invalid string: control character "
         "U+0000 (NUL) must be escaped to \\u0000; last read: '\"a<U+0000>'; expected string literal"},
        // A fault before the NUL is the one told.
        {std::string("{\"frames\": {]}\0", 15),
         "not JSON: line 1, column 13: syntax error while parsing object key - unexpected ']'; expected string "
         "literal"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(c.text), c.message) << c.text;
}

std::string nested(int levels)
{
    return std::string(std::size_t(levels), '[') + std::string(std::size_t(levels), ']');
}

TEST(DataFile, RefusesNestingDeeperThan64LevelsWhereItPassesThem)
{
    // The root, "frames" and the frame are three levels.
    const auto withDepth = [](int levels) {
        return "{\"frames\": {\"a\": {\"frame\": " + Rect4 + ",\n\"deep\": " + nested(levels - 3) + "}}}";
    };
    EXPECT_EQ(readDataFile(withDepth(64), limits()), (std::vector<NamedRegion>{{"a.png", {0, 0, 4, 4}}}));
    EXPECT_EQ(refusal(withDepth(65)), "not a data file of regions: line 2, column 70: nested more than 64 levels deep");
    // Refused as soon as it passes them, however much follows.
    EXPECT_EQ(refusal(std::string(4 << 20, '[')),
              "not a data file of regions: line 1, column 65: nested more than 64 levels deep");
    EXPECT_EQ(refusal("{\"meta\": {\"slices\": " + nested(62) + "}}"), "meta.slices[0] has no \"name\" text");
    EXPECT_EQ(refusal("{\"meta\": {\"slices\": " + nested(63) + "}}"),
              "not a data file of regions: line 1, column 83: nested more than 64 levels deep");
}

TEST(DataFile, ReadsKeysAndNamesAsTheirEscapesSpellThem)
{
    EXPECT_EQ(readDataFile("\xEF\xBB\xBF" + hashOf(frame("\\u0061\\/b", Rect4)), limits()),
              (std::vector<NamedRegion>{{"a/b.png", {0, 0, 4, 4}}}));
    EXPECT_EQ(refusal(hashOf(frame("a", Rect4) + "," + frame("\\u0061", Rect4))), "the name \"a\" appears twice");
    EXPECT_EQ(refusal("{\"frames\": {}, \"fr\\u0061mes\": {}}"), "the key \"frames\" appears twice in one object");
    EXPECT_EQ(refusal(hashOf(frame("a", "{\"x\": 0, \"y\": 0, \"w\": 4, \"h\": 4, \"\\u0078\": 1}"))),
              "the key \"x\" appears twice in one object within \"frames\"");
    // A C1 control (NEL here) is a control character like any other.
    for (const std::string name : {"a\\u0085", "a\xc2\x85"})
        EXPECT_EQ(refusal(hashOf(frame(name, Rect4))), "the name \"a\\u0085\" holds a control character") << name;
    // Objects of many keys are watched as closely as small ones.
    std::string keys;
    for (int i = 0; i < 40; ++i)
        keys += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ",";
    EXPECT_EQ(refusal("{" + keys + "\"k7\": 0, \"frames\": {}}"), "the key \"k7\" appears twice in one object");
    EXPECT_EQ(refusal("{" + keys + "\"frames\": {}}"), "");
}

// Objects and arrays of scalars alone are checked at once, and their keys
// watched as closely as any: a key repeated in one is found whether it is
// spelt plainly or with escapes (read by the parser), among few keys or many.
TEST(DataFile, WatchesTheKeysOfObjectsOfScalars)
{
    const auto withSizes = [](const std::string& sizes) {
        return "{\"frames\": {\"a\": {\"frame\": " + std::string(Rect4) + ", \"sourceSize\": " + sizes + "}}}";
    };
    EXPECT_EQ(refusal(withSizes("{\"w\": 4, \"h\": 4}")), "");
    EXPECT_EQ(refusal(withSizes("{\"w\": 4, \"h\": 4, \"w\": true}")),
              "the key \"w\" appears twice in one object within \"frames\"");
    EXPECT_EQ(refusal(withSizes("{\"w\": 4, \"\\u0077\": \"x\"}")),
              "the key \"w\" appears twice in one object within \"frames\"");
    std::string many;
    for (int i = 0; i < 30; ++i)
        many += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    EXPECT_EQ(refusal(withSizes("{" + many + "\"w\": 4}")), "");
    EXPECT_EQ(refusal(withSizes("{" + many + "\"k29\": 4}")),
              "the key \"k29\" appears twice in one object within \"frames\"");
    EXPECT_EQ(refusal("{\"frames\": {}, \"meta\": {\"size\": {\"w\": 1, \"w\": 2}}}"),
              "the key \"w\" appears twice in one object within \"meta\"");
}

TEST(DataFile, CountsTheRegionsOfEitherListAsTheyAreRead)
{
    // Past the limit frames are only counted: faults among them, and names
    // that repeat, are not told.
    const std::string over = hashOf(frame("a", Rect4) + "," + frame("b", "[]") + "," + frame("a", Rect4));
    EXPECT_EQ(refusal(over, limits(2)), "the data file holds 3 regions, more than the limit of 2");
    // Slices are the regions when there are any, however many frames there are.
    const std::string slices = R"({"frames": [{"filename": "f1"}, {"filename": "f2"}, {"filename": "f3"}],
        "meta": {"slices": [{"name": "s", "keys": [{"bounds": {"x": 1, "y": 1, "w": 2, "h": 2}}]}]}})";
    EXPECT_EQ(readDataFile(slices, limits(1)), (std::vector<NamedRegion>{{"s.png", {1, 1, 2, 2}}}));
}

// Every text that nlohmann-json takes for JSON is read as JSON, and every
// other is refused as "not JSON" in its words: shown over every mutation of
// one byte of data files of the three layouts.
TEST(DataFile, TakesForJsonWhatNlohmannJsonTakesForJson)
{
    const std::string files[] = {
        "{\"frames\": {\"a\": {\"frame\": {\"x\": 1, \"y\": 2.0, \"w\": 3e0, \"h\": 4}, \"rotated\": false,"
        " \"palcut\": {\"palette\": [0, -1, null, true, \"s\\n\"]}}}, \"meta\": {\"size\": {\"w\": 64}}}",
        "{\"frames\": [{\"filename\": \"a\", \"frame\": {\"x\": 1, \"y\": 2, \"w\": 3, \"h\": 4}, \"d\": 100}]}",
        "{\"meta\": {\"slices\": [{\"name\": \"a\", \"keys\": [{\"frame\": 0, \"bounds\": {\"x\": 1, \"y\": 2, \"w\": 3, "
        "\"h\": 4}}]}]}}",
        // Members of scalars alone, which are checked at once: every kind of scalar.
        "{\"frames\": {\"a\": {\"frame\": {\"x\": 1, \"y\": 2, \"w\": 3, \"h\": 4}, \"spriteSourceSize\": {\"x\": "
        "0, \"y\": -0.5e+2, \"w\": true, \"h\": null, \"s\": \"t\"}, \"palcut\": {\"palette\": [0, 12, -3, 1.25E-1,"
        " false, \"u\", []]}}}}",
        // Numbers no reading holds (nlohmann-json refuses the first) and one past 64 bits.
        "{\"frames\": {\"a\": {\"frame\": {\"x\": 1, \"y\": 2, \"w\": 3, \"h\": 4}, \"sourceSize\": {\"w\": 1e408, "
        "\"h\": 123456789012345678901}}}}",
        // Texts that are no data file, but may be JSON.
        "false",
        "[null, -1.5e3, \"x\"]",
    };
    const std::string bytes = "\"\\{}[],:0-.eE+tnfu \t\nx\x01\xff\xc3";
    long long checked = 0;
    for (const std::string& file : files) {
        for (std::size_t at = 0; at <= file.size(); ++at) {
            std::vector<std::string> mutated;
            if (at < file.size())
                mutated.push_back(file.substr(0, at) + file.substr(at + 1));
            for (const char byte : bytes) {
                mutated.push_back(file.substr(0, at) + byte + file.substr(at));
                if (at < file.size())
                    mutated.push_back(file.substr(0, at) + byte + file.substr(at + 1));
            }
            for (const std::string& text : mutated) {
                const bool json = nlohmann::json::accept(text);
                const std::string message = refusal(text);
                ASSERT_EQ(message.rfind("not JSON: ", 0) == 0, !json) << text << "\n" << message;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 10000);
}

TEST(DataFile, NamesEveryRegionOutsideThePictureUpToTen)
{
    std::string frames;
    for (int i = 0; i < 13; ++i) {
        if (i > 0)
            frames += ',';
        std::string name = "f";
        name += std::to_string(i);
        frames += frame(name, "{\"x\": 64, \"y\": 0, \"w\": 1, \"h\": 1}");
    }
    const std::string message = refusal(hashOf(frames));
    EXPECT_EQ(message.substr(0, 68), "regions outside the picture (64 × 32): \"f0\" (x 64, y 0, w 1, h 1), ");
    EXPECT_NE(message.find("\"f9\" (x 64, y 0, w 1, h 1) and 3 more"), std::string::npos) << message;
}

TEST(DataFile, RefusesMoreRegionsThanTheLimit)
{
    const std::string frames = hashOf(frame("a", "{\"x\": 0, \"y\": 0, \"w\": 4, \"h\": 4}") + "," +
                                      frame("b", "{\"x\": 8, \"y\": 0, \"w\": 4, \"h\": 4}"));
    EXPECT_EQ(refusal(frames, limits(1)), "the data file holds 2 regions, more than the limit of 1");
    EXPECT_EQ(refusal(frames, limits(2)), "");
}

// Frames of every field at its longest, between short ones: each is written
// whole, as nlohmann-json reads it back.
TEST(DataFile, WritesFramesOfEveryFieldAtItsLongest)
{
    constexpr int Low = std::numeric_limits<int>::min();
    const std::string controls(300, '\x01');
    DataFrame longest{controls, {Low, Low, Low, Low}, std::vector<int>(256, Low), controls};
    longest.cell = FrameCell{{Low, Low, Low, Low}, Low, Low};
    longest.anchor = Pivot{-1.17549435e-38F, 3.40282347e+38F};
    longest.duration = -1.17549435e-38F;
    longest.subPalette = Low;
    longest.paletteStart = Low;
    longest.members = "\"note\": \"" + std::string(5000, 'n') + "\"";
    std::vector<DataFrame> frames{{"a.png", {1, 2, 3, 4}, std::nullopt}, longest, {"b.png", {0, 0, 1, 1}, std::nullopt}};
    frames.push_back(longest);
    frames.back().fileName = std::string(2000, '"');
    const nlohmann::json data = nlohmann::json::parse(dataFileText(frames, Sheet));
    ASSERT_EQ(data["frames"].size(), 4u);
    for (const std::string& name : {controls, frames.back().fileName}) {
        const nlohmann::json& frame = data["frames"][name];
        EXPECT_EQ(frame["frame"], nlohmann::json::parse(R"({"x":-2147483648,"y":-2147483648,"w":-2147483648,"h":-2147483648})"));
        EXPECT_EQ(frame["spriteSourceSize"], frame["frame"]);
        EXPECT_EQ(frame["sourceSize"], nlohmann::json::parse(R"({"w":-2147483648,"h":-2147483648})"));
        EXPECT_EQ(frame["anchor"]["x"].get<float>(), longest.anchor->x);
        EXPECT_EQ(frame["anchor"]["y"].get<float>(), longest.anchor->y);
        EXPECT_EQ(frame["duration"].get<float>(), *longest.duration);
        EXPECT_EQ(frame["palcut"]["palette"].get<std::vector<int>>(), *longest.palette);
        EXPECT_EQ(frame["palcut"]["subPalette"], Low);
        EXPECT_EQ(frame["palcut"]["paletteStart"], Low);
        EXPECT_EQ(frame["palcut"]["sameAs"], controls);
        EXPECT_EQ(frame["note"].get<std::string>().size(), 5000u);
    }
    EXPECT_EQ(data["frames"]["b.png"]["frame"], nlohmann::json::parse(R"({"x":0,"y":0,"w":1,"h":1})"));
}

// A large text handed out in parts makes the same text; a sheet's name it
// refuses is refused before any part is out.
TEST(DataFile, IsHandedOutInPartsThatMakeTheSameText)
{
    std::vector<DataFrame> frames;
    for (int i = 0; i < 3000; ++i)
        frames.push_back({std::to_string(i) + ".png", {i, 0, 1, 1}, std::vector<int>{0, i % 256, 255}});
    DataFileSets sets;
    sets.animations.push_back({"f", {"1.png", "2.png"}, 1, 2, "forward"});
    sets.topMembers = "\"custom\": 1";
    std::vector<std::string> parts;
    writeDataFileText(frames, Sheet, sets, [&](std::string_view part) { parts.emplace_back(part); });
    EXPECT_GT(parts.size(), 2u);
    std::string whole;
    for (const std::string& part : parts)
        whole += part;
    EXPECT_EQ(whole, dataFileText(frames, Sheet, sets));
    bool handedOut = false;
    EXPECT_THROW(writeDataFileText(frames, {"sheet\xfe.png", 1, 1, "1"}, sets, [&](std::string_view) { handedOut = true; }),
                 RegionError);
    EXPECT_FALSE(handedOut);
}

TEST(DataFile, RefusesToWriteNamesThatAreNotText)
{
    EXPECT_THROW(dataFileText(std::vector<DataFrame>{{"a\xff.png", {0, 0, 1, 1}, std::nullopt}}, Sheet), RegionError);
    EXPECT_THROW(dataFileText(std::vector<DataFrame>{{"a.png", {0, 0, 1, 1}, std::nullopt, "b\xff.png"}}, Sheet),
                 RegionError);
    try {
        dataFileText({}, {"sheet\xfe.png", 1, 1, "1"});
        ADD_FAILURE();
    } catch (const RegionError& e) {
        EXPECT_EQ(std::string(e.what()), "the sheet's name \"sheet\xef\xbf\xbd.png\" is not UTF-8 text");
    }
}

}  // namespace
}  // namespace palcut::core
