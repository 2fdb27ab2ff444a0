#include "FakeDialogs.h"

#include "bmp/BmpFile.h"
#include "core/files/DataFile.h"
#include "doc/Sheet.h"
#include "main/Messages.h"
#include "main/commands/RegionCommands.h"
#include "support/Pictures.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

using palcut::core::NamedRegion;
using palcut::core::Rect;
using palcut::core::SpriteSearch;
using palcut::doc::Change;
using palcut::doc::Sheet;
using palcut::main::SpriteSearchChoice;

namespace {

// The sprites of the sheet, in reading order: two on the first row, one
// below, and a 1-pixel speck at the bottom; the background is index 0.
const Rect A{2, 2, 5, 4};
const Rect B{12, 3, 6, 6};
const Rect C{30, 10, 4, 8};
const Rect Speck{20, 20, 1, 1};

int sheetIndex(int x, int y)
{
    if (A.contains({x, y}))
        return 3 + (x + y) % 2;
    if (B.contains({x, y}))
        return 10 + x % 3;
    if (C.contains({x, y}))
        return 20 + y % 4;
    if (Speck.contains({x, y}))
        return 50;
    return 0;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(not read)");
}

QMap<QString, QByteArray> filesIn(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        files.insert(name, readFile(QDir(folder).filePath(name)));
    return files;
}

std::vector<Rect> rectsOf(const Sheet& sheet)
{
    std::vector<Rect> rects;
    for (const NamedRegion& region : sheet.regions().regions())
        rects.push_back(region.rect);
    return rects;
}

struct Fixture {
    QTemporaryDir dir;
    FakeDialogs dialogs;
    Sheet sheet;
    QString picture = dir.filePath("sheet.bmp");

    Fixture()
    {
        const palcut::image::Bitmap bitmap =
            palcut::support::eightBit(40, 24, palcut::support::distinctPalette(), sheetIndex);
        palcut::bmp::saveToFile(bitmap, QFile::encodeName(picture).toStdString());
        sheet.load(QFile::encodeName(picture).toStdString());
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    palcut::main::RegionOutcome find(const SpriteSearch& search, bool replace)
    {
        dialogs.spriteAnswers << SpriteSearchChoice{search, replace};
        return palcut::main::findSprites(dialogs, sheet);
    }
    palcut::main::RegionOutcome load(const QString& file)
    {
        dialogs.dataFileAnswers << file;
        return palcut::main::loadRegions(dialogs, sheet, dir.path());
    }
    palcut::main::RegionOutcome exportTo(const QString& folder)
    {
        dialogs.regionFolderAnswers << folder;
        return palcut::main::exportRegions(dialogs, sheet, dir.path());
    }
    // palcut-cli cut of the same sheet with the regions of a data file.
    bool cut(const QString& data, const QString& folder, const QStringList& more = {})
    {
        QProcess cli;
        cli.start(PALCUT_CLI_PATH, QStringList{"cut", picture, "--regions", data, "-o", folder} + more);
        return cli.waitForFinished(30000) && cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0;
    }
};

const QByteArray Hash = R"({"frames": {"a.bmp": {"frame": {"x": 2, "y": 2, "w": 5, "h": 4}},
                                       "b.bmp": {"frame": {"x": 12, "y": 3, "w": 6, "h": 6}}}})";
const QByteArray Array = R"({"frames": [{"filename": "a.bmp", "frame": {"x": 2, "y": 2, "w": 5, "h": 4}},
                                        {"filename": "b.bmp", "frame": {"x": 12, "y": 3, "w": 6, "h": 6}}]})";
const QByteArray Slices = R"({"frames": {}, "meta": {"slices": [
    {"name": "a", "keys": [{"frame": 0, "bounds": {"x": 2, "y": 2, "w": 5, "h": 4}}]},
    {"name": "b", "keys": [{"frame": 0, "bounds": {"x": 12, "y": 3, "w": 6, "h": 6}}]}]}})";

}  // namespace

class RegionCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void findReplacesOrAddsAndSaysHowMany();
    void findStartsFromTheSheetsSearch();
    void loadReadsEveryLayoutAlike();
    void loadRefusesWhatDoesNotFitAndChangesNothing();
    void exportWritesWhatCutWrites();
    void exportAsksBeforeReplacing();
    void cancelledOrFailedExportLeavesTheFolderAsItWas();
    void nothingToWorkOn();
};

void RegionCommandsTest::findReplacesOrAddsAndSaysHowMany()
{
    Fixture f;
    auto found = f.find({0, 1, 1, 0, Rect{0, 0, 20, 24}}, true);
    QCOMPARE(found.status, QStringLiteral("Found 2 sprites"));
    QVERIFY(found.changed.has(Change::Regions));
    QVERIFY(rectsOf(f.sheet) == (std::vector<Rect>{A, B}));

    // Added: the boxes that overlap a region kept are left out.
    found = f.find({0, 1, 1, 0, std::nullopt}, false);
    QCOMPARE(found.status, QStringLiteral("Found 4 sprites, added 2; 2 overlap regions already in the list"));
    QVERIFY(rectsOf(f.sheet) == (std::vector<Rect>{A, B, C, Speck}));
    found = f.find({0, 1, 1, 0, Rect{0, 0, 10, 10}}, false);
    QCOMPARE(found.status, QStringLiteral("Found 1 sprite, added 0; 1 overlaps regions already in the list"));
    QVERIFY(rectsOf(f.sheet) == (std::vector<Rect>{A, B, C, Speck}));

    found = f.find({0, 6, 6, 0, std::nullopt}, true);
    QCOMPARE(found.status, QStringLiteral("Found 1 sprite"));
    QVERIFY(rectsOf(f.sheet) == std::vector<Rect>{B});
    found = f.find({0, 100, 1, 0, std::nullopt}, false);
    QCOMPARE(found.status, QStringLiteral("Found no sprites"));
    QVERIFY(rectsOf(f.sheet) == std::vector<Rect>{B});

    // Cancelled: nothing.
    found = palcut::main::findSprites(f.dialogs, f.sheet);
    QVERIFY(found.status.isEmpty());
    QVERIFY(!found.changed.any());
    QVERIFY(rectsOf(f.sheet) == std::vector<Rect>{B});
    QVERIFY(f.dialogs.messages.isEmpty());
    QVERIFY(f.dialogs.errors.isEmpty());
}

void RegionCommandsTest::findStartsFromTheSheetsSearch()
{
    Fixture f;
    f.sheet.setFrame({1, 2, 30, 20});
    // The first time: the sheet's default search, on the top-left pixel's entry.
    QVERIFY(!palcut::main::findSprites(f.dialogs, f.sheet).changed.any());
    QCOMPARE(f.dialogs.spriteStarts.size(), 1);
    const palcut::main::SpriteSearchShown& shown = f.dialogs.spriteStarts[0];
    QCOMPARE(shown.search.background, 0);
    QCOMPARE(shown.search.minWidth, 1);
    QVERIFY(!shown.search.area);
    QVERIFY(shown.palette == f.sheet.palette());
    QVERIFY(shown.alpha == f.sheet.picture().alpha());
    QVERIFY(shown.frame == (Rect{1, 2, 30, 20}));
    // Afterwards: the last search.
    f.find({0, 2, 3, 4, Rect{1, 2, 30, 20}}, true);
    palcut::main::findSprites(f.dialogs, f.sheet);
    const SpriteSearch last = f.dialogs.spriteStarts.last().search;
    QCOMPARE(last.minWidth, 2);
    QCOMPARE(last.minHeight, 3);
    QCOMPARE(last.mergeDistance, 4);
    QVERIFY(last.area == (Rect{1, 2, 30, 20}));
}

void RegionCommandsTest::loadReadsEveryLayoutAlike()
{
    Fixture f;
    f.find({0, 1, 1, 0, std::nullopt}, true);
    // Named as each file names them.
    const std::vector<NamedRegion> files{{"a.bmp", A}, {"b.bmp", B}};
    const std::vector<NamedRegion> slices{{"a", A}, {"b", B}};
    for (const auto& [name, text, expected] :
         {std::tuple{"hash.json", Hash, files}, {"array.json", Array, files}, {"slices.json", Slices, slices}}) {
        f.find({0, 1, 1, 0, std::nullopt}, true);
        writeFile(f.path(name), text);
        const auto loaded = f.load(f.path(name));
        QVERIFY2(f.dialogs.errors.isEmpty(), qPrintable(f.dialogs.errors.join('\n')));
        QCOMPARE(loaded.status, QStringLiteral("Loaded 2 regions from %1").arg(name));
        QCOMPARE(loaded.chosen, f.path(name));
        QVERIFY(loaded.changed.has(Change::Regions));
        QVERIFY(f.sheet.regions().regions() == expected);
    }
    QCOMPARE(f.dialogs.dataFileStarts.first(), f.dir.path());
    // A data file palcut wrote reads back as the regions it was written from.
    f.find({0, 1, 1, 0, std::nullopt}, true);
    f.exportTo(f.path("out"));
    f.find({0, 6, 6, 0, std::nullopt}, true);
    f.load(f.path("out/sheet.json"));
    QVERIFY(rectsOf(f.sheet) == (std::vector<Rect>{A, B, C, Speck}));
    QCOMPARE(QString::fromStdString(f.sheet.regions().regions().front().name), QStringLiteral("sheet_0.bmp"));
}

void RegionCommandsTest::loadRefusesWhatDoesNotFitAndChangesNothing()
{
    Fixture f;
    f.find({0, 1, 1, 0, std::nullopt}, true);
    const auto before = f.sheet.regions().regions();

    // Some regions outside the picture: the others are offered, those left out named.
    writeFile(f.path("outside.json"), R"({"frames": {"a.bmp": {"frame": {"x": 2, "y": 2, "w": 5, "h": 4}},
        "far.bmp": {"frame": {"x": 38, "y": 20, "w": 5, "h": 5}},
        "wide.bmp": {"frame": {"x": 0, "y": 0, "w": 41, "h": 1}}}})");
    const auto declined = f.load(f.path("outside.json"));
    QVERIFY(!declined.changed.any());
    QCOMPARE(f.dialogs.questions.size(), 1);
    const QString question = f.dialogs.questions.first();
    QVERIFY2(question.startsWith(R"(2 of the regions in outside.json lie outside the picture (40 × 24): "far.bmp", )"
                                 R"("wide.bmp".)"),
             qPrintable(question));
    QVERIFY2(question.endsWith("Load the other 1 region?"), qPrintable(question));
    QVERIFY(f.sheet.regions().regions() == before);
    f.dialogs.confirmAnswers << true;
    const auto partly = f.load(f.path("outside.json"));
    QVERIFY(partly.changed.has(Change::Regions));
    QCOMPARE(
        partly.status,
        QStringLiteral(R"(Loaded 1 region from outside.json; left out 2 outside the picture: "far.bmp", "wide.bmp")"));
    QVERIFY(f.sheet.regions().regions() == (std::vector<NamedRegion>{{"a.bmp", A}}));
    f.sheet.undo();
    QVERIFY(f.sheet.regions().regions() == before);
    // None inside: nothing to offer.
    writeFile(f.path("none.json"), R"({"frames": {"far.bmp": {"frame": {"x": 38, "y": 20, "w": 5, "h": 5}}}})");
    QVERIFY(!f.load(f.path("none.json")).changed.any());
    QCOMPARE(f.dialogs.errors.size(), 1);
    QVERIFY2(f.dialogs.errors.first().contains(R"("far.bmp")"), qPrintable(f.dialogs.errors.first()));
    QCOMPARE(f.dialogs.errorReasons.first(), QStringLiteral("None of them was loaded."));
    QCOMPARE(f.dialogs.questions.size(), 2);

    writeFile(f.path("broken.json"), "{\"frames\": {\n  \"a.bmp\": [");
    QFile large(f.path("large.json"));
    QVERIFY(large.open(QIODevice::WriteOnly));
    QVERIFY(large.resize(qint64(palcut::core::MaxDataFileBytes) + 1));  // sparse: no time or disk spent
    large.close();

    struct Refusal {
        const char* file;
        QStringList named;  // what the error box names
    };
    for (const Refusal& refusal : {Refusal{"broken.json", {"not JSON", "line 2"}},
                                   Refusal{"large.json", {"more than a data file of regions may (256 MiB)"}}}) {
        f.dialogs.errors.clear();
        const auto refused = f.load(f.path(refusal.file));
        QVERIFY(!refused.changed.any());
        QVERIFY(refused.status.isEmpty());
        QCOMPARE(f.dialogs.errors.size(), 1);
        const QString error = f.dialogs.errors.first();
        QVERIFY2(error.startsWith(f.path(refusal.file) + ": "), qPrintable(error));
        for (const QString& part : refusal.named)
            QVERIFY2(error.contains(part), qPrintable(error));
        QVERIFY(f.sheet.regions().regions() == before);
    }

    // A file that cannot be read is the window's error, as a picture's is.
    bool thrown = false;
    try {
        f.load(f.path("missing.json"));
    } catch (const std::exception& error) {
        thrown = QString::fromUtf8(error.what()).contains("missing.json");
    }
    QVERIFY(thrown);
    QVERIFY(f.sheet.regions().regions() == before);
    // Cancelled: nothing asked of the sheet.
    QVERIFY(!palcut::main::loadRegions(f.dialogs, f.sheet, {}).changed.any());
    QVERIFY(f.sheet.regions().regions() == before);
}

void RegionCommandsTest::exportWritesWhatCutWrites()
{
    Fixture f;
    f.find({0, 1, 1, 0, std::nullopt}, true);
    f.sheet.keepFirst(50);
    const QString out = f.path("made/out");
    const auto exported = f.exportTo(out);
    QCOMPARE(exported.status, QStringLiteral("Wrote 5 files to %1: 4 regions and the data file sheet.json").arg(out));
    QCOMPARE(exported.chosen, out);
    QCOMPARE(f.dialogs.regionFolderStarts, QStringList{f.dir.path()});
    QCOMPARE(f.dialogs.progressTotals, QList<long long>{4});
    QVERIFY(f.dialogs.questions.isEmpty());
    const auto written = filesIn(out);
    QCOMPARE(written.keys(), (QStringList{"sheet.json", "sheet_0.bmp", "sheet_1.bmp", "sheet_2.bmp", "sheet_3.bmp"}));

    // palcut-cli cut with the data file the window wrote writes the same files (its
    // data file adds the sprite set's fields). The speck is of the colour kept first.
    QVERIFY(f.cut(out + "/sheet.json", f.path("cli"), {"--first", "50", "--allow-empty"}));
    auto cut = filesIn(f.path("cli"));
    QCOMPARE(cut.keys(), written.keys());
    cut.remove("sheet.json");
    auto regions = written;
    regions.remove("sheet.json");
    QCOMPARE(cut, regions);
    // The colour kept first leads every file's palette.
    const palcut::image::Bitmap speck =
        palcut::bmp::loadFromFile(QFile::encodeName(out + "/sheet_3.bmp").toStdString());
    QVERIFY(speck.palette()[0] == f.sheet.palette()[50]);
}

void RegionCommandsTest::exportAsksBeforeReplacing()
{
    Fixture f;
    f.find({0, 1, 1, 0, std::nullopt}, true);
    const QString out = f.path("out");
    f.exportTo(out);
    const auto first = filesIn(out);
    writeFile(out + "/sheet_1.bmp", "old");

    const auto declined = f.exportTo(out);
    QCOMPARE(
        f.dialogs.questions,
        QStringList{QStringLiteral("5 files already exist, the first of them %1/sheet_0.bmp. Replace them?").arg(out)});
    QVERIFY(declined.status.isEmpty());
    QCOMPARE(readFile(out + "/sheet_1.bmp"), QByteArray("old"));

    f.dialogs.confirmAnswers << true;
    QVERIFY(!f.exportTo(out).status.isEmpty());
    QCOMPARE(filesIn(out), first);

    // One file there: asked about by name.
    QVERIFY(QFile::remove(out + "/sheet.json"));
    QDir(out).removeRecursively();
    QVERIFY(QDir().mkpath(out));
    writeFile(out + "/sheet.json", "notes");
    f.exportTo(out);
    QCOMPARE(f.dialogs.questions.last(), QStringLiteral("The file %1/sheet.json already exists. Replace it?").arg(out));
    QCOMPARE(filesIn(out).keys(), QStringList{"sheet.json"});
}

void RegionCommandsTest::cancelledOrFailedExportLeavesTheFolderAsItWas()
{
    Fixture f;
    f.find({0, 1, 1, 0, std::nullopt}, true);
    // Into a new folder: the folder goes too.
    f.dialogs.cancelAt = 2;
    const auto cancelled = f.exportTo(f.path("new"));
    QCOMPARE(cancelled.status, QStringLiteral("Export cancelled; %1 is as it was").arg(f.path("new")));
    QVERIFY(!QDir(f.path("new")).exists());

    // Replacing: the old files come back, at the last step too.
    const QString out = f.path("out");
    QVERIFY(QDir().mkpath(out));
    writeFile(out + "/sheet_0.bmp", "old 0");
    writeFile(out + "/sheet_3.bmp", "old 3");
    writeFile(out + "/notes.txt", "mine");
    const auto before = filesIn(out);
    for (const long long at : {1, 4}) {
        f.dialogs.confirmAnswers << true;
        f.dialogs.cancelAt = at;
        f.exportTo(out);
        QCOMPARE(filesIn(out), before);
    }

    // A failure: a folder where a file would go.
    QVERIFY(QDir().mkpath(out + "/sheet_2.bmp"));
    f.dialogs.confirmAnswers << true;
    bool thrown = false;
    try {
        f.exportTo(out);
    } catch (const std::exception& error) {
        thrown = QString::fromUtf8(error.what()).contains("sheet_2.bmp");
    }
    QVERIFY(thrown);
    auto failed = before;
    failed.insert("sheet_2.bmp", "(not read)");
    QCOMPARE(filesIn(out), failed);
}

void RegionCommandsTest::nothingToWorkOn()
{
    FakeDialogs dialogs;
    Sheet empty;
    QVERIFY(!palcut::main::findSprites(dialogs, empty).changed.any());
    QVERIFY(!palcut::main::loadRegions(dialogs, empty, {}).changed.any());
    QCOMPARE(dialogs.messages,
             (QStringList{palcut::main::NoPictureForSpritesMessage, palcut::main::NoPictureForRegionsMessage}));
    QVERIFY(dialogs.spriteStarts.isEmpty());
    QVERIFY(dialogs.dataFileStarts.isEmpty());

    Fixture f;
    QVERIFY(palcut::main::exportRegions(f.dialogs, f.sheet, {}).status.isEmpty());
    QCOMPARE(f.dialogs.messages, QStringList{palcut::main::NoRegionsToExportMessage});
    QVERIFY(f.dialogs.regionFolderStarts.isEmpty());
}

QTEST_MAIN(RegionCommandsTest)
#include "RegionCommandsTest.moc"
