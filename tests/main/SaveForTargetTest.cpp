#include "FileFailures.h"
#include "WindowFixture.h"

#include "core/tiles/TileLayout.h"
#include "main/dialogs/TileSettingsDialog.h"
#include "main/widgets/TPictureView.h"

#include <QComboBox>
#include <QDir>
#include <QHelpEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QProcess>
#include <QSpinBox>
#include <QToolTip>

using palcut::core::Rect;
using palcut::core::TileLayout;
using palcut::core::TileSettings;
using palcut::main::TPictureView;
using namespace pictures;

Q_DECLARE_METATYPE(Rect)

namespace {

// Tile A of three colours from `base` on, different under every flip.
int tileA(int x, int y, int base)
{
    return base + (x < 3 ? 0 : y < 4 ? 1 : 2);
}

// 48 x 32: 6 x 4 tiles of 8 x 8, each tile A in one of three sets of colours
// (by its pair of columns and its row), flipped one of four ways; with
// `broken`, the tile at grid (2, 1) holds 20 colours.
int sheetIndex(int x, int y, bool broken)
{
    const int tx = x / 8;
    const int ty = y / 8;
    if (broken && tx == 2 && ty == 1)
        return 30 + (x % 8 + 8 * (y % 8)) % 20;
    const int flips = (tx + 3 * ty) % 4;
    const int px = flips & 1 ? 7 - x % 8 : x % 8;
    const int py = flips & 2 ? 7 - y % 8 : y % 8;
    return tileA(px, py, 1 + 3 * ((tx / 2 + ty) % 3));
}

QMap<QString, QByteArray> filesIn(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(QDir(folder).filePath(name));
        files.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(a folder)"));
    }
    return files;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct Cli {
    bool ran = false;
    QString out;
    QString err;
};

struct Fixture : WindowFixture {
    QString picture;

    explicit Fixture(bool broken = false) : WindowFixture(QSize{}), picture(dir.filePath("sheet.bmp"))
    {
        save(eightBit(48, 32, distinctPalette(), [broken](int x, int y) { return sheetIndex(x, y, broken); }), picture);
        loadThroughWindow(form, picture);
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    void setTarget(const QString& target)
    {
        fakeDialogs().tileAnswers << TileSettings{TileLayout{}, true, false, target.toStdString()};
        click(ui.TileGridButton);
    }
    void saveForTarget(const QString& dataFile)
    {
        fakeDialogs().targetAnswers << dataFile;
        click(ui.SaveForTargetButton);
    }
    // palcut-cli tiles of the same sheet into `prefix`.
    Cli tiles(const QString& target, const QString& prefix, const QStringList& more = {})
    {
        QProcess cli;
        cli.start(PALCUT_CLI_PATH, QStringList{"tiles", picture, "--target", target, "-o", prefix} + more);
        Cli result;
        result.ran = cli.waitForFinished(30000) && cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0;
        result.out = QString::fromUtf8(cli.readAllStandardOutput());
        result.err = QString::fromUtf8(cli.readAllStandardError());
        return result;
    }
    // The tooltip the picture shows with the pointer over the picture pixel,
    // on whichever control lies there.
    QString tipAt(QPoint pixel)
    {
        QToolTip::hideText();
        if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
            return "(the last tooltip stays)";
        const QPoint inForm = at(pixel);
        QWidget* under = form.childAt(inForm);
        if (under == nullptr)
            return "(no control)";
        QHelpEvent help(QEvent::ToolTip, under->mapFrom(&form, inForm), form.mapToGlobal(inForm));
        QApplication::sendEvent(under, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    // The top bar's controls where they are.
    QMap<QString, QRect> barGeometry() const
    {
        QMap<QString, QRect> places;
        for (QWidget* control : ui.Panel1->findChildren<QWidget*>())
            if (control->isVisible())
                places.insert(control->objectName(), control->geometry());
        return places;
    }
};

}  // namespace

class SaveForTargetTest : public QObject {
    Q_OBJECT

private slots:
    void dialogOffersTheTargets();
    void withoutTargetNothingChanges();
    void showsTheConversion();
    void outlinesTheTileThatBreaksTheTarget();
    void sameBytesAsTiles_data();
    void sameBytesAsTiles();
    void cancelledRunLeavesTheFolder();
    void failedRunLeavesTheFolder();
};

void SaveForTargetTest::dialogOffersTheTargets()
{
    const TileSettings own{TileLayout{16, 12, {3, 2}, {1, 1}}, true, true};
    palcut::main::TileSettingsDialog dialog(own);
    auto* target = dialog.findChild<QComboBox*>();
    QVERIFY(target != nullptr);
    QCOMPARE(target->count(), 13);
    QCOMPARE(target->itemText(0), QString("None"));
    QCOMPARE(target->itemText(5), QString("snes4 (SNES 4 bpp)"));
    // "None" by default: the settings as they were.
    QCOMPARE(target->currentIndex(), 0);
    QCOMPARE(dialog.settings(), own);

    // A target's grid is its tiles, which the boxes show and keep.
    target->setCurrentIndex(target->findData("md"));
    QCOMPARE(dialog.settings(), (TileSettings{TileLayout{8, 8, {0, 0}, {0, 0}}, true, true, "md"}));
    for (QSpinBox* box : dialog.findChildren<QSpinBox*>())
        QVERIFY(!box->isEnabled());
    // Back to "None": the grid the user had.
    target->setCurrentIndex(0);
    QCOMPARE(dialog.settings(), own);
    for (QSpinBox* box : dialog.findChildren<QSpinBox*>())
        QVERIFY(box->isEnabled());

    palcut::main::TileSettingsDialog again(TileSettings{TileLayout{8, 8, {}, {}}, true, false, "gbc"});
    QCOMPARE(again.findChild<QComboBox*>()->currentData().toString(), QString("gbc"));
}

void SaveForTargetTest::withoutTargetNothingChanges()
{
    Fixture f;
    QVERIFY(f.ready());
    f.form.setZoom(4, QPoint());
    // The grid shown, without a target.
    f.setTarget("");
    QVERIFY(f.ui.SaveForTargetButton->isHidden());
    QVERIFY(f.ui.TargetLabel->isHidden());
    const QMap<QString, QRect> bar = f.barGeometry();
    const QImage picture = f.ui.SourceImage->grab().toImage();

    f.setTarget("snes4");
    QVERIFY(f.ui.SaveForTargetButton->isVisible());
    QVERIFY(f.ui.TargetLabel->isVisible());
    QVERIFY(f.ui.SourceImage->grab().toImage() != picture);
    f.setTarget("");
    QVERIFY(fakeDialogs().errors.isEmpty());
    QCOMPARE(f.barGeometry(), bar);
    QCOMPARE(f.ui.SourceImage->grab().toImage(), picture);
    QCOMPARE(f.tipAt({12, 12}), QString());
}

void SaveForTargetTest::showsTheConversion()
{
    Fixture f;
    QVERIFY(f.ready());
    f.setTarget("gbc");
    const Cli cli = f.tiles("gbc", f.path("cli/level"));
    QVERIFY2(cli.ran, qPrintable(cli.err));
    // The CLI's second line is the conversion's summary, whole in the
    // tooltip, and in the bar where it has room.
    const QString summary = cli.out.split('\n').value(1);
    QVERIFY(summary.contains("3 sub-palettes"));
    // The CLI's warnings too: two colours of the sheet are one on the console.
    QString tip = "For gbc (Game Boy Color): " + summary;
    for (const QString& warning : cli.err.split('\n', Qt::SkipEmptyParts))
        tip += "\nWarning: " + warning.mid(QString("palcut-cli: warning: ").size());
    QVERIFY(tip.contains("become one colour on gbc"));
    QCOMPARE(f.ui.TargetLabel->toolTip(), tip);
    const QString designed = f.ui.TargetLabel->text();
    QVERIFY2(designed.endsWith(QChar(0x2026)) && summary.startsWith(designed.chopped(1)), qPrintable(designed));
    QVERIFY(f.ui.TargetLabel->geometry().right() < f.ui.Panel1->width());
    f.form.resize(1600, f.form.height());
    QCOMPARE(f.ui.TargetLabel->text(), summary);

    // Tile (1, 0) is (0, 0) flipped horizontally.
    QCOMPARE(f.tipAt({12, 3}),
             QString("The tile at grid (1, 0), pixel (8, 0): sub-palette 0, stored tile 0, a repeat "
                     "of the tile at grid (0, 0), flipped horizontally"));
    // (2, 0), of other colours and flipped vertically, shares the data of (0, 0).
    QCOMPARE(f.tipAt({16, 0}),
             QString("The tile at grid (2, 0), pixel (16, 0): sub-palette 1, stored tile 0, a repeat "
                     "of the tile at grid (0, 0), flipped vertically"));
    // Over the frame's control too, whose tiles are then the grid's.
    f.select(Rect{16, 8, 16, 16});
    QCOMPARE(f.ui.TargetLabel->text(),
             f.tiles("gbc", f.path("cli/frame"), {"--in", "16,8,16,16"}).out.split('\n').value(1));
    QFile data(f.path("cli/frame.json"));
    QVERIFY(data.open(QIODevice::ReadOnly));
    const int palette = QJsonDocument::fromJson(data.readAll())["map"][0]["palette"].toInt(-1);
    QCOMPARE(f.tipAt({20, 12}),
             QString("The tile at grid (0, 0), pixel (16, 8): sub-palette %1, stored tile 0").arg(palette));
    QCOMPARE(f.tipAt({2, 2}), QString());
    QVERIFY(fakeDialogs().errors.isEmpty());
}

void SaveForTargetTest::outlinesTheTileThatBreaksTheTarget()
{
    Fixture f(true);
    QVERIFY(f.ready());
    f.form.setZoom(4, QPoint());
    f.setTarget("snes4");
    const Cli cli = f.tiles("snes4", f.path("cli/level"));
    QVERIFY(!cli.ran);
    const QString reason = cli.err.trimmed().remove(0, QString("palcut-cli: ").size());
    QVERIFY2(reason.startsWith("the tile at grid (2, 1), pixel (16, 8) uses 20 colours"), qPrintable(reason));
    QCOMPARE(f.tipAt({20, 12}), reason);
    QCOMPARE(f.tipAt({4, 4}), QString());
    QCOMPARE(f.ui.TargetLabel->toolTip(), "Not for snes4: " + reason);

    // Only that tile's ring is red: 2 pixels wide inside its 32 x 32 block.
    const QImage picture = f.ui.SourceImage->grab().toImage();
    QCOMPARE(picture.size(), QSize(192, 128));
    const QRect block(64, 32, 32, 32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const bool ring = block.contains(x, y) && !block.adjusted(2, 2, -2, -2).contains(x, y);
            QVERIFY2((picture.pixel(x, y) == TPictureView::BrokenTile) == ring,
                     qPrintable(QString("%1, %2").arg(x).arg(y)));
        }

    // Nothing is asked or written for it.
    f.saveForTarget(f.path("out/level.json"));
    QCOMPARE(fakeDialogs().messages, QStringList{"The tiles cannot be saved for snes4."});
    QCOMPARE(fakeDialogs().messageDetails, QStringList{reason});
    QVERIFY(fakeDialogs().targetStarts.isEmpty());
    QVERIFY(!QDir(f.path("out")).exists());
}

void SaveForTargetTest::sameBytesAsTiles_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<Rect>("frame");
    QTest::addColumn<QString>("in");  // the frame on the picture, as --in takes it
    QTest::addColumn<int>("first");  // the colour kept first; -1: none

    QTest::newRow("snes4, the whole picture") << "snes4" << Rect{} << "" << -1;
    QTest::newRow("gbc, a frame") << "gbc" << Rect{8, 8, 32, 16} << "8,8,32,16" << -1;
    QTest::newRow("md, a frame past the picture") << "md" << Rect{-8, 8, 100, 100} << "0,8,48,24" << -1;
    QTest::newRow("sms, a frame of part tiles") << "sms" << Rect{3, 0, 30, 21} << "3,0,30,21" << -1;
    QTest::newRow("gba4, kept first") << "gba4" << Rect{} << "" << 200;
    QTest::newRow("gb, one tile") << "gb" << Rect{0, 0, 8, 8} << "0,0,8,8" << -1;
}

void SaveForTargetTest::sameBytesAsTiles()
{
    QFETCH(QString, target);
    QFETCH(Rect, frame);
    QFETCH(QString, in);
    QFETCH(int, first);

    Fixture f;
    QVERIFY(f.ready());
    if (first >= 0)
        QVERIFY(f.rightClick(first).shown);
    f.setTarget(target);
    f.select(frame);
    // Into a folder that does not exist yet.
    f.saveForTarget(f.path("made/level.json"));
    QVERIFY2(fakeDialogs().errors.isEmpty(), qPrintable(fakeDialogs().errors.join(' ')));
    QCOMPARE(fakeDialogs().targetStarts, QStringList{f.path("sheet_" + target + ".json")});
    QVERIFY(fakeDialogs().questions.isEmpty());

    QStringList more;
    if (!in.isEmpty())
        more << "--in" << in;
    if (first >= 0)
        more << "--first" << QString::number(first);
    const Cli cli = f.tiles(target, f.path("cli/level"), more);
    QVERIFY2(cli.ran, qPrintable(cli.err));
    const QMap<QString, QByteArray> written = filesIn(f.path("made"));
    const QMap<QString, QByteArray> expected = filesIn(f.path("cli"));
    QCOMPARE(written.keys(), expected.keys());
    for (const QString& name : expected.keys())
        QVERIFY2(written.value(name) == expected.value(name), qPrintable(name));
    QCOMPARE(fakeDialogs().progressTotals, QList<long long>{expected.size() - 1});
    QCOMPARE(fakeDialogs().messages.size(), 1);
    QVERIFY2(fakeDialogs().messages.first().startsWith(
                 QString("Saved %1 files for %2 to %3: level.chr").arg(expected.size()).arg(target, f.path("made"))),
             qPrintable(fakeDialogs().messages.first()));
    QVERIFY(fakeDialogs().messages.first().endsWith(" and level.json."));
    // Under it, the warnings the CLI gives.
    QStringList warnings;
    for (const QString& warning : cli.err.split('\n', Qt::SkipEmptyParts))
        warnings << "Warning: " + warning.mid(QString("palcut-cli: warning: ").size());
    QCOMPARE(fakeDialogs().messageDetails.first(), warnings.join('\n'));

    // The next run starts where this one wrote.
    f.saveForTarget(QString());
    QCOMPARE(fakeDialogs().targetStarts.last(), f.path("made/sheet_" + target + ".json"));
}

void SaveForTargetTest::cancelledRunLeavesTheFolder()
{
    Fixture f;
    QVERIFY(f.ready());
    f.setTarget("snes4");
    // Into a new folder: the folder goes too.
    fakeDialogs().cancelAt = 1;
    f.saveForTarget(f.path("new/level.json"));
    QVERIFY(!QDir(f.path("new")).exists());
    // Into a folder with files, one of them replaced once asked: all stay as they were.
    const QString folder = f.path("old");
    QVERIFY(QDir().mkpath(folder));
    writeFile(folder + "/notes.txt", "mine");
    writeFile(folder + "/level.map", "kept");
    fakeDialogs().confirmAnswers << true;
    fakeDialogs().cancelAt = 3;
    f.saveForTarget(folder + "/level");
    QCOMPARE(fakeDialogs().questions,
             QStringList{QString("The file %1/level.map already exists. Replace it?").arg(folder)});
    QCOMPARE(filesIn(folder), (QMap<QString, QByteArray>{{"notes.txt", "mine"}, {"level.map", "kept"}}));
    QCOMPARE(fakeDialogs().progressTotals, (QList<long long>{3, 3}));
    QVERIFY(fakeDialogs().messages.isEmpty());
    QVERIFY(fakeDialogs().errors.isEmpty());
}

void SaveForTargetTest::failedRunLeavesTheFolder()
{
    Fixture f;
    QVERIFY(f.ready());
    f.setTarget("snes4");
    const QString folder = f.path("out");
    // A folder where the palette's file would go: its write fails.
    QVERIFY(QDir().mkpath(folder + "/level.pal"));
    writeFile(folder + "/level.chr", "kept");
    fakeDialogs().confirmAnswers << true;
    f.saveForTarget(folder + "/level.json");
    QCOMPARE(fakeDialogs().errors.size(), 1);
    QVERIFY2(fakeDialogs().errors.first().contains("level.pal"), qPrintable(fakeDialogs().errors.first()));
    QCOMPARE(filesIn(folder), (QMap<QString, QByteArray>{{"level.pal", "(a folder)"}, {"level.chr", "kept"}}));
    QVERIFY(fakeDialogs().messages.isEmpty());

    // A read-only folder: refused, nothing made.
    const PermissionsHold hold;
    if (!hold.holds())
        QSKIP("permission bits are not in force here");
    const QString locked = f.path("locked");
    QVERIFY(QDir().mkpath(locked));
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    f.saveForTarget(locked + "/level.json");
    QCOMPARE(fakeDialogs().errors.size(), 2);
    QVERIFY2(fakeDialogs().errors.last().contains(locked), qPrintable(fakeDialogs().errors.last()));
    QVERIFY(filesIn(locked).isEmpty());
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

PALCUT_WINDOW_TEST_MAIN(SaveForTargetTest)
#include "SaveForTargetTest.moc"
