// Sprite sets from the command line: bad input refused with nothing written,
// files of regions taken out removed with the run, and the round of an
// artist's change through sprites --update and cut --regions. Data files are
// read with nlohmann-json; what engines decode of them, the reader tests
// (tests/readers) check.

#include "Fixtures.h"
#include "RunCli.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace palcut::cli::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

image::Bitmap sheetOf(const std::vector<std::string>& lines)
{
    return support::pictureOf({lines.begin(), lines.end()}, distinctPalette());
}

void writeText(const std::string& path, const std::string& text)
{
    writeBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Every file under the folder, by its path inside it.
std::vector<std::string> filesUnder(const std::string& folder)
{
    std::vector<std::string> files;
    if (!fs::exists(folder))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_directory())
            files.push_back(entry.path().lexically_relative(folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

// Two walk frames in different colours, a gem; index 0, the top-left pixel's, the background.
const std::vector<std::string> Sheet{".........", "12..34..5", "21..43..5"};

std::string frame(const std::string& name, int x, int w, const std::string& more = "")
{
    return "\"" + name + "\": {\"frame\": {\"x\": " + std::to_string(x) + ", \"y\": 1, \"w\": " + std::to_string(w) +
        ", \"h\": 2}" + more + "}";
}

const std::string Walk = frame("walk/0", 0, 2) + ", " + frame("walk/1", 4, 2);

TEST(Sets, BadInputIsRefusedNamingWhatIsWrongAndNothingIsWritten)
{
    const struct {
        const char* rule;
        std::string frames;
        std::vector<std::string> extra;
        std::string message;  // after "palcut-cli: " and, where it starts with ':', the data file's path
        bool packToo = true;
    } cases[] = {
        {"a missing frame number", frame("walk/0", 0, 2) + ", " + frame("walk/2", 4, 2), {},
         ": the animation \"walk\" has no frame 1 (its frames run from 0 to 2)"},
        {"a repeated frame number", Walk + ", " + frame("walk_1", 8, 1), {},
         ": the animation \"walk\" has frame 1 twice: \"walk/1.bmp\" and \"walk_1.bmp\""},
        {"a duration of 0", frame("walk/0", 0, 2, ", \"duration\": 0"), {},
         ": frame \"walk/0\": \"duration\" must be a number of milliseconds above 0, not 0"},
        {"a duration that is no number", frame("walk/0", 0, 2, ", \"duration\": \"fast\""), {},
         ": frame \"walk/0\": \"duration\" must be a number of milliseconds above 0, not \"fast\""},
        {"a pivot outside 0-1", frame("gem", 8, 1, ", \"anchor\": {\"x\": -0.5, \"y\": 1}"), {},
         ": frame \"gem\": its pivot (\"anchor\") must lie within 0-1, not x -0.5"},
        {"a --pivot outside 0-1", Walk, {"--pivot", "0.5,2"},
         "--pivot takes two fractions X,Y within 0-1 (0.5,1 is the bottom centre), not '0.5,2'"},
        {"an animation's colours more than --colors", Walk, {"--palette", "animation", "--colors", "3"},
         "the animation \"walk\" uses 4 colours, more than the 3 a sub-palette holds", false},
        {"an animation's colours more than --colors, the background's kept first", Walk,
         {"--palette", "animation", "--colors", "4", "--first", "0"},
         "the animation \"walk\" uses 4 colours besides the kept-first one, 5 with it, more than the 4 a sub-palette "
         "holds"},
        {"a --colors of 1", Walk, {"--colors", "1"}, "a sub-palette holds 2 to 256 colours, not 1"},
        {"a region of background alone", Walk + ", " + frame("gap", 6, 2), {},
         ": a region holds only background: \"gap.bmp\"; --allow-empty writes them all the same"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string in = writePicture(dir.path("sheet.bmp"), sheetOf(Sheet));
        const std::string data = dir.path("sheet.json");
        writeText(data, "{\"frames\": {" + c.frames + "}}");
        for (const std::string command : {"cut", "pack"}) {
            if (command == "pack" && !c.packToo)
                continue;
            std::vector<std::string> args{command, in, "--regions", data, "-o", dir.path("out")};
            args.insert(args.end(), c.extra.begin(), c.extra.end());
            const CliResult r = runCli(args);
            EXPECT_EQ(r.status, 1) << c.rule << " (" << command << ")";
            EXPECT_EQ(r.err, "palcut-cli: " + (c.message[0] == ':' ? data + c.message : c.message) + "\n")
                << c.rule << " (" << command << ")";
            EXPECT_EQ(listFolder(dir.root()), (std::vector<std::string>{"sheet.bmp", "sheet.json"})) << c.rule;
        }
    }
}

TEST(Sets, AnAtlasThatDoesNotFitSaysTheSizeItNeeds)
{
    TempDir dir;
    const std::string in = writePicture(dir.path("sheet.bmp"), sheetOf(Sheet));
    writeText(dir.path("sheet.json"), "{\"frames\": {" + Walk + ", " + frame("gem", 8, 1) + "}}");
    const std::string atlas = dir.path("atlas.png");
    const CliResult small = runCli({"pack", in, "--regions", dir.path("sheet.json"), "-o", atlas, "--max-size", "3"});
    EXPECT_EQ(small.status, 1);
    EXPECT_EQ(small.err, "palcut-cli: the regions need an atlas of 5 × 2, more than 3 × 3 (--max-size 3)\n");
    EXPECT_EQ(listFolder(dir.root()), (std::vector<std::string>{"sheet.bmp", "sheet.json"}));
    const CliResult packed = runCli({"pack", in, "--regions", dir.path("sheet.json"), "-o", atlas});
    ASSERT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(packed.out, "packed: 3 regions, 3 sprites stored (0 alike), 5 x 2, 4 bits per pixel\nwritten: " + atlas +
                              " and the data file " + dir.path("atlas.json") + "\n");
    const Json data = Json::parse(readText(dir.path("atlas.json")));
    EXPECT_EQ(data["meta"]["image"], "atlas.png");
    EXPECT_EQ(data["animations"]["walk"], Json::parse(R"(["walk/0.bmp", "walk/1.bmp"])"));
    // Again: refused without --force.
    const CliResult again = runCli({"pack", in, "--regions", dir.path("sheet.json"), "-o", atlas});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("already exist"), std::string::npos) << again.err;
    EXPECT_EQ(runCli({"pack", in, "--regions", dir.path("sheet.json"), "-o", atlas, "--palette", "file"}).status, 2)
        << "one picture, one palette for all or one for each animation";
}

TEST(Sets, ForceRemovesTheFilesOfRegionsTakenOutAndAnInterruptedRunPutsThemBack)
{
    TempDir dir;
    const std::string in = writePicture(dir.path("sheet.bmp"), sheetOf(Sheet));
    const std::string data = dir.path("sheet.json");
    const std::string out = dir.path("out");
    writeText(data, "{\"frames\": {" + Walk + ", " + frame("gem", 8, 1) + "}}");
    ASSERT_EQ(runCli({"cut", in, "--regions", data, "-o", out}).status, 0);
    writeText(out + "/notes.txt", "mine");
    fs::create_symlink("notes.txt", out + "/link.bmp");
    // The previous data file also listed a link; the gem goes now.
    Json previous = Json::parse(readText(out + "/sheet.json"));
    previous["frames"]["link.bmp"] = previous["frames"]["gem.bmp"];
    writeText(out + "/sheet.json", previous.dump());
    writeText(data, "{\"frames\": {" + Walk + "}}");

    PausedCli stopped({"cut", in, "--regions", data, "-o", out, "--force"}, "region 2");
    ASSERT_TRUE(stopped.paused());
    const CliResult interrupted = stopped.resume(SIGTERM);
    EXPECT_EQ(interrupted.status, 128 + SIGTERM) << interrupted.err;
    EXPECT_EQ(filesUnder(out),
              (std::vector<std::string>{"gem.bmp", "link.bmp", "notes.txt", "sheet.json", "walk/0.bmp", "walk/1.bmp"}));

    const CliResult forced = runCli({"cut", in, "--regions", data, "-o", out, "--force"});
    ASSERT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(forced.out.find("removed: 1 file that the data file replaced listed"), std::string::npos) << forced.out;
    EXPECT_EQ(filesUnder(out), (std::vector<std::string>{"link.bmp", "notes.txt", "sheet.json", "walk/0.bmp",
                                                         "walk/1.bmp"}))
        << "the link stays: only a regular file is removed";
}

// The data file replaced may list the very files the run reads (edited by
// hand, or written from another sheet): they are kept, and a note says so.
TEST(Sets, AnExportBesideItsSheetKeepsTheFilesItReadsThoughTheReplacedDataFileListsThem)
{
    TempDir dir;
    const std::string in = writePicture(dir.path("sheet.bmp"), sheetOf(Sheet));
    const std::string data = dir.path("regions.json");
    writeText(data, "{\"frames\": {" + Walk + "}}");
    writeText(dir.path("sheet.json"), "{\"frames\": {" + frame("sheet.bmp", 0, 2) + ", " + frame("regions.json", 4, 2) +
                                          ", " + frame("gem.bmp", 8, 1) + "}}");
    writeText(dir.path("gem.bmp"), "gem");

    const CliResult r = runCli({"cut", in, "--regions", data, "-o", dir.root(), "--force"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "palcut-cli: note: " + in + ", which the data file replaced lists, is kept: this run reads it\n" +
                         "palcut-cli: note: " + data + ", which the data file replaced lists, is kept: this run reads it\n");
    EXPECT_NE(r.out.find("removed: 1 file that the data file replaced listed"), std::string::npos) << r.out;
    EXPECT_EQ(filesUnder(dir.root()), (std::vector<std::string>{"regions.json", "sheet.bmp", "sheet.json", "walk/0.bmp",
                                                               "walk/1.bmp"}));
}

TEST(Sets, AnArtistsChangeGoesThroughUpdateAndExportAgain)
{
    TempDir dir;
    const std::string hero = dir.path("hero.bmp");
    writePicture(hero, sheetOf({".........", ".11..22.3", ".11..22.3"}));
    const std::string data = dir.path("hero.json");
    const CliResult found = runCli({"sprites", hero, "--background", "0"});
    ASSERT_EQ(found.status, 0) << found.err;
    // The artist names the first two a walk and gives the second a pivot and a field of their own.
    Json edited = Json::parse(found.out);
    Json frames = Json::object();
    frames["walk/0.bmp"] = edited["frames"]["hero_0.bmp"];
    frames["walk/1.bmp"] = edited["frames"]["hero_1.bmp"];
    frames["walk/1.bmp"]["anchor"] = {{"x", 0.5}, {"y", 1}};
    frames["walk/1.bmp"]["hitbox"] = {0, 0, 2, 2};
    frames["hero_2.bmp"] = edited["frames"]["hero_2.bmp"];
    edited["frames"] = frames;
    writeText(data, edited.dump(1));
    ASSERT_EQ(runCli({"cut", hero, "--regions", data, "-o", dir.path("out")}).status, 0);

    // Then walk/1 moves a pixel down, hero_2 is painted over and a new sprite comes.
    writePicture(hero, sheetOf({".........", ".11......", ".11..22..", ".....22..", "........4"}));
    const CliResult update = runCli({"sprites", hero, "--background", "0", "--update", data});
    ASSERT_EQ(update.status, 0) << update.err;
    EXPECT_EQ(update.out, "found: 3 sprites\nin place: 2 regions, moved: 1 (\"walk/1.bmp\"), new: 1 (\"hero_3.bmp\")\n"
                          "updated: " + data + "\n");
    EXPECT_EQ(update.err, "palcut-cli: left on background, kept as they were: \"hero_2.bmp\"\n");
    const Json updated = Json::parse(readText(data));
    EXPECT_EQ(updated["frames"]["walk/1.bmp"]["frame"], Json::parse(R"({"x":5,"y":2,"w":2,"h":2})"));
    EXPECT_EQ(updated["frames"]["walk/1.bmp"]["anchor"], Json::parse(R"({"x":0.5,"y":1})"));
    EXPECT_EQ(updated["frames"]["walk/1.bmp"]["hitbox"], Json::parse("[0,0,2,2]"));
    EXPECT_EQ(updated["frames"]["hero_3.bmp"]["frame"], Json::parse(R"({"x":8,"y":4,"w":1,"h":1})"));

    // Exporting the region left on background is refused, by name; once the artist takes it out, it goes.
    const CliResult refused = runCli({"cut", hero, "--regions", data, "-o", dir.path("out"), "--force"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "palcut-cli: " + data +
                               ": a region holds only background: \"hero_2.bmp\"; --allow-empty writes them all the "
                               "same\n");
    Json taken = Json::parse(readText(data));
    taken["frames"].erase("hero_2.bmp");
    writeText(data, taken.dump());
    const CliResult again = runCli({"cut", hero, "--regions", data, "-o", dir.path("out"), "--force"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(filesUnder(dir.path("out")),
              (std::vector<std::string>{"hero.json", "hero_3.bmp", "walk/0.bmp", "walk/1.bmp"}));
    EXPECT_EQ(Json::parse(readText(dir.path("out/hero.json")))["meta"]["image"], "../hero.bmp");
}

// The sprites found in a sheet are named for it and numbered, and are no
// animation: a speck taken out of the list leaves the others to export.
TEST(Sets, FoundSpritesAreNoAnimationSoOneTakenOutLeavesTheOthersToExport)
{
    TempDir dir;
    const std::string hero = dir.path("hero.bmp");
    writePicture(hero, sheetOf({".........", ".11.2.3.4", ".11.2.3.4"}));
    const CliResult found = runCli({"sprites", hero, "--background", "0"});
    ASSERT_EQ(found.status, 0) << found.err;
    Json regions = Json::parse(found.out);
    EXPECT_FALSE(regions.contains("animations"));
    EXPECT_FALSE(regions["frames"]["hero_0.bmp"].contains("duration"));
    regions["frames"].erase("hero_1.bmp");
    const std::string data = dir.path("hero.json");
    writeText(data, regions.dump());
    const CliResult cut = runCli({"cut", hero, "--regions", data, "-o", dir.path("out")});
    ASSERT_EQ(cut.status, 0) << cut.err;
    EXPECT_EQ(filesUnder(dir.path("out")),
              (std::vector<std::string>{"hero.json", "hero_0.bmp", "hero_2.bmp", "hero_3.bmp"}));
}

}  // namespace
}  // namespace palcut::cli::test
