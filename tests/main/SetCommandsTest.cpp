#include "FakeDialogs.h"
#include "FileFailures.h"

#include "bmp/BmpFile.h"
#include "doc/Sheet.h"
#include "main/Messages.h"
#include "main/commands/Folders.h"
#include "main/commands/RegionCommands.h"
#include "main/commands/SetCommands.h"
#include "support/Pictures.h"

#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using palcut::core::Pivot;
using palcut::core::Rect;
using palcut::doc::Sheet;
using palcut::main::SpriteSearchChoice;

namespace {

// Three sprites on index 0: a walk of two frames of different colours and
// sizes, and a third region of index 9.
int sheetIndex(int x, int y)
{
    if (Rect{2, 2, 4, 6}.contains({x, y}))
        return 3 + (x + y) % 2;
    if (Rect{10, 3, 5, 5}.contains({x, y}))
        return 5 + x % 3;
    if (Rect{20, 1, 3, 3}.contains({x, y}))
        return 9;
    return 0;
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

struct Fixture {
    QTemporaryDir dir;
    FakeDialogs dialogs;
    Sheet sheet;
    palcut::main::Folders folders;
    palcut::main::SetCommands sets{dialogs, sheet, folders};
    QString picture = dir.filePath("sheet.bmp");

    Fixture()
    {
        palcut::bmp::saveToFile(palcut::support::eightBit(30, 12, palcut::support::distinctPalette(), sheetIndex),
                                QFile::encodeName(picture).toStdString());
        sheet.load(QFile::encodeName(picture).toStdString());
        sheet.setRegions({{"walk/0", {2, 2, 4, 6}}, {"walk/1", {10, 3, 5, 5}}, {"coin", {20, 1, 3, 3}}});
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    palcut::main::Edit exportTo(const QString& file)
    {
        dialogs.atlasAnswers << file;
        return sets.exportAtlas();
    }
};

}  // namespace

class SetCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void aPivotGoesWhereTheClickIsInsideTheCurrentRegion();
    void theAtlasIsWhatPackWritesForTheSavedRegions();
    void whatKeepsTheRegionsFromAnAtlasIsNamedAndNothingIsWritten();
    void aRefusedCancelledOrFailedAtlasLeavesTheFolderAsItWas();
    void updatingTheRegionsSaysWhatBecameOfThem();
};

void SetCommandsTest::aPivotGoesWhereTheClickIsInsideTheCurrentRegion()
{
    Fixture f;
    auto edit = f.sets.pivot({4, 8});
    QCOMPARE(edit.status, QStringLiteral("Alt + click sets the pivot of the current region: choose a region first"));
    QVERIFY(!edit.changed.any());

    f.sheet.selectRegion(0);
    edit = f.sets.pivot({4.1, 7.9});
    QCOMPARE(edit.status, QStringLiteral("Pivot of \"walk/0\": 0.5, 1"));
    QVERIFY(f.sheet.regions()[0].pivot == (Pivot{0.5F, 1}));
    edit = f.sets.pivot({1.7, 5});
    QCOMPARE(edit.status, QStringLiteral("The pivot of \"walk/0\" goes inside it"));
    QVERIFY(!edit.changed.any());
    QVERIFY(f.sheet.regions()[0].pivot == (Pivot{0.5F, 1}));
}

void SetCommandsTest::theAtlasIsWhatPackWritesForTheSavedRegions()
{
    Fixture f;
    f.sheet.setPivot(1, Pivot{0.5F, 1});
    {
        QFile file(f.path("sheet.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(f.sheet.regionsText()));
    }
    QProcess cli;
    cli.start(PALCUT_CLI_PATH, {"pack", f.picture, "--regions", f.path("sheet.json"), "-o", f.path("cli/atlas.png")});
    QVERIFY(cli.waitForFinished(30000) && cli.exitCode() == 0);

    QVERIFY(QDir().mkpath(f.path("out")));
    const auto edit = f.exportTo(f.path("out/atlas.png"));
    QCOMPARE(f.dialogs.atlasStarts, QStringList{f.path("sheet_atlas.png")});
    QVERIFY2(f.dialogs.errors.isEmpty(), qPrintable(f.dialogs.errors.join('\n')));
    QCOMPARE(edit.status,
             QStringLiteral("Packed 3 regions into atlas.png (12 × 6, 3 stored) and the data file atlas.json"));
    QCOMPARE(filesIn(f.path("out")), filesIn(f.path("cli")));

    // As an engine reads it: each frame's pixels in the atlas are the sheet's.
    const QImage atlas(f.path("out/atlas.png"));
    const QImage sheet(f.picture);
    const QJsonObject frames = QJsonDocument::fromJson(readFile(f.path("out/atlas.json")))["frames"].toObject();
    QCOMPARE(frames.keys(), (QStringList{"coin.bmp", "walk/0.bmp", "walk/1.bmp"}));
    const QJsonObject walk = frames["walk/1.bmp"].toObject();
    QCOMPARE(walk["anchor"].toObject(), (QJsonObject{{"x", 0.5}, {"y", 1}}));
    const QJsonObject at = walk["frame"].toObject();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            QCOMPARE(atlas.pixel(at["x"].toInt() + x, at["y"].toInt() + y), sheet.pixel(10 + x, 3 + y));

    // A palette for each animation, as pack --palette animation gives them.
    cli.start(PALCUT_CLI_PATH,
              {"pack", f.picture, "--regions", f.path("sheet.json"), "-o", f.path("cli2/atlas.png"), "--palette",
               "animation"});
    QVERIFY(cli.waitForFinished(30000) && cli.exitCode() == 0);
    QVERIFY(QDir().mkpath(f.path("out2")));
    f.dialogs.atlasPaletteEach = true;
    f.exportTo(f.path("out2/atlas.png"));
    QCOMPARE(filesIn(f.path("out2")), filesIn(f.path("cli2")));
    const QJsonObject each = QJsonDocument::fromJson(readFile(f.path("out2/atlas.json")))["frames"].toObject();
    const auto startOf = [&](const QString& frame) {
        return each[frame].toObject()["palcut"].toObject()["paletteStart"].toInt(-1);
    };
    QCOMPARE(startOf("walk/0.bmp"), startOf("walk/1.bmp"));
    QVERIFY(startOf("coin.bmp") != startOf("walk/0.bmp"));
}

void SetCommandsTest::whatKeepsTheRegionsFromAnAtlasIsNamedAndNothingIsWritten()
{
    Fixture f;
    // An animation with a frame missing.
    f.sheet.renameRegion(1, "walk/2");
    f.exportTo(f.path("atlas.png"));
    QCOMPARE(f.dialogs.errors,
             QStringList{f.path("atlas.png") + ": the animation \"walk\" has no frame 1 (its frames run from 0 to 2)"});
    f.sheet.renameRegion(1, "walk/1");

    // A region of background alone is packed only once the user agrees.
    f.sheet.setRegions({{"walk/0", {2, 2, 4, 6}}, {"sky", {0, 9, 4, 3}}});
    QVERIFY(f.exportTo(f.path("atlas.png")).status.isEmpty());
    QCOMPARE(f.dialogs.questions.size(), 1);
    QCOMPARE(f.dialogs.questions[0],
             QStringLiteral("A region holds only background: \"sky.bmp\".\n\n"
                            "Pack the atlas all the same, with one pixel of background for each?"));
    QCOMPARE(filesIn(f.dir.path()).keys(), QStringList{"sheet.bmp"});
    f.dialogs.confirmAnswers << true;
    QVERIFY(f.exportTo(f.path("atlas.png")).status.startsWith("Packed 2 regions into atlas.png"));
    QCOMPARE(filesIn(f.dir.path()).keys(), (QStringList{"atlas.json", "atlas.png", "sheet.bmp"}));

    f.sheet.setRegions({});
    f.dialogs.clear();
    QVERIFY(f.sets.exportAtlas().status.isEmpty());
    QCOMPARE(f.dialogs.messages, QStringList{palcut::main::NoRegionsForAtlasMessage});
    QVERIFY(f.dialogs.atlasStarts.isEmpty());
}

void SetCommandsTest::aRefusedCancelledOrFailedAtlasLeavesTheFolderAsItWas()
{
    Fixture f;
    const QString out = f.path("out");
    QVERIFY(QDir().mkpath(out));
    {
        QFile old(out + "/atlas.json");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old data");
    }
    const auto before = filesIn(out);
    // The replacing of the old data file declined, then the run cancelled.
    f.exportTo(out + "/atlas.png");
    QCOMPARE(f.dialogs.questions.size(), 1);
    QCOMPARE(filesIn(out), before);
    f.dialogs.confirmAnswers << true;
    f.dialogs.cancelAt = 1;
    QCOMPARE(f.exportTo(out + "/atlas.png").status, QStringLiteral("Atlas cancelled; %1 is as it was").arg(out));
    QCOMPARE(filesIn(out), before);

    // A failing write: a folder where the atlas would go.
    QVERIFY(QDir().mkpath(out + "/taken.png"));
    const auto taken = filesIn(out);
    f.dialogs.confirmAnswers << true;
    bool thrown = false;
    try {
        f.exportTo(out + "/taken.png");
    } catch (const std::exception& error) {
        thrown = QString::fromUtf8(error.what()).contains("taken.png");
    }
    QVERIFY(thrown);
    QCOMPARE(filesIn(out), taken);

    // A folder that may not be written.
    const QString locked = f.path("locked");
    QVERIFY(QDir().mkpath(locked));
    QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    PermissionsHold hold;
    QVERIFY(hold.holds());
    thrown = false;
    try {
        f.exportTo(locked + "/atlas.png");
    } catch (const std::exception& error) {
        thrown = QString::fromUtf8(error.what()).contains(locked);
    }
    QVERIFY(thrown);
    QVERIFY(filesIn(locked).isEmpty());
}

void SetCommandsTest::updatingTheRegionsSaysWhatBecameOfThem()
{
    Fixture f;
    f.sheet.setRegions({{"walk/0", {2, 2, 4, 6}}, {"walk/1", {10, 3, 5, 5}}, {"sheet_4", {0, 9, 3, 3}}});
    f.sheet.setPivot(0, Pivot{0.5F, 1});
    f.dialogs.spriteAnswers << SpriteSearchChoice{f.sheet.spriteSearch(), false, true};
    const auto updated = palcut::main::findSprites(f.dialogs, f.sheet);
    QVERIFY(f.dialogs.spriteStarts[0].regions);
    QCOMPARE(updated.status,
             QStringLiteral("Found 3 sprites: 3 regions in place, 0 moved, 1 new; left on background, "
                            "kept as they were: \"sheet_4\""));
    QCOMPARE(f.sheet.regions().size(), std::size_t(4));
    QCOMPARE(QString::fromStdString(f.sheet.regions()[3].name), QStringLiteral("sheet_5"));
    QVERIFY(f.sheet.regions()[0].pivot == (Pivot{0.5F, 1}));
}

QTEST_MAIN(SetCommandsTest)
#include "SetCommandsTest.moc"
