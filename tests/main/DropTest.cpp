#include "WindowFixture.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>

using palcut::core::Rect;
using palcut::main::TMainForm;
using palcut::main::NotEightBitMessage;
using namespace pictures;

namespace {

// What dragging `urls` over the picture area and dropping them did.
struct Dropped {
    bool enterAccepted = false;
    bool dropAccepted = false;
};

// Drags the URLs into the window over the picture area and drops them there,
// through the window as the platform delivers a drag. The drop is sent even
// when the window did not take the drag, so that its own refusal is tested
// too; then the events the drop left are handled.
Dropped dropOn(TMainForm& form, const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = FormControls(form).ScrollBox1->viewport()->mapTo(&form, QPoint(40, 40));
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(form.windowHandle(), &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(form.windowHandle(), &drop);
    QCoreApplication::processEvents();
    return {enter.isAccepted(), drop.isAccepted()};
}

QUrl file(const QTemporaryDir& dir, const QString& name)
{
    return QUrl::fromLocalFile(dir.filePath(name));
}

}  // namespace

class DropTest : public QObject {
    Q_OBJECT

private slots:
    void droppedFileLoads_data();
    void droppedFileLoads();
    void droppedFileIsRefusedAsLoadImageRefusesIt_data();
    void droppedFileIsRefusedAsLoadImageRefusesIt();
    void foldersAndOtherURLsAreIgnored_data();
    void foldersAndOtherURLsAreIgnored();
};

void DropTest::droppedFileLoads_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("loaded");

    QTest::newRow("one file") << QStringList{"small.bmp"} << "small.bmp";
    QTest::newRow("several files: the first") << QStringList{"small.bmp", "sheet.bmp"} << "small.bmp";
    QTest::newRow("a folder, then a file") << QStringList{"folder", "small.bmp"} << "small.bmp";
}

void DropTest::droppedFileLoads()
{
    QFETCH(QStringList, names);
    QFETCH(QString, loaded);

    WindowFixture f;
    QVERIFY(f.ready());
    fakeDialogs().clear();
    QVERIFY(QDir(f.dir.path()).mkdir("folder"));
    save(eightBit(9, 7, distinctPalette(true), [](int x, int) { return 250 + x % 6; }), f.dir.filePath("small.bmp"));
    // A frame is shown: the drop brings the analysis in line with the new picture.
    f.band({0, 0}, {3, 0});

    QList<QUrl> urls;
    for (const QString& name : names)
        urls << file(f.dir, name);
    const Dropped dropped = dropOn(f.form, urls);
    QVERIFY(dropped.enterAccepted);
    QVERIFY(dropped.dropAccepted);
    QVERIFY(fakeDialogs().errors.isEmpty());
    QVERIFY(fakeDialogs().messages.isEmpty());
    QVERIFY(fakeDialogs().openStarts.isEmpty());
    QCOMPARE(f.pictureName(), f.dir.filePath(loaded));
    QCOMPARE(f.form.sheet().picture().width(), 9);
    QCOMPARE(f.form.PaletteEntries()[255], (palcut::image::PaletteEntry{255, 255, 255, 0}));
    QCOMPARE(f.ui.SourceImage->size(), QSize(9, 7));
    QCOMPARE(f.form.ColorCount(), 4);
    // The open dialog now starts where the dropped file is.
    f.click(f.ui.LoadButton);
    QCOMPARE(fakeDialogs().openStarts, QStringList{f.dir.path()});
}

void DropTest::droppedFileIsRefusedAsLoadImageRefusesIt_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("error");

    QTest::newRow("24-bit picture") << "deep.bmp" << NotEightBitMessage << QString();
    QTest::newRow("text named .bmp") << "notes.bmp" << QString() << "Bitmap image is not valid.";
    QTest::newRow("missing file") << "missing.bmp" << QString() << "Cannot open file %1.";
}

void DropTest::droppedFileIsRefusedAsLoadImageRefusesIt()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, error);

    WindowFixture f;
    QVERIFY(f.ready());
    fakeDialogs().clear();
    saveTwentyFourBit(f.dir.filePath("deep.bmp"));
    writeText(f.dir.filePath("notes.bmp"), "not a picture\n");
    f.band({4, 6}, {11, 9});
    const QImage picture = f.ui.SourceImage->grab().toImage();
    const auto used = f.form.ColorUsed();

    const Dropped dropped = dropOn(f.form, {file(f.dir, name)});
    QVERIFY(dropped.enterAccepted);
    QCOMPARE(fakeDialogs().messages, message.isEmpty() ? QStringList{} : QStringList{message});
    const QString shown = error.contains("%1") ? error.arg(f.dir.filePath(name)) : error;
    QCOMPARE(fakeDialogs().errors, error.isEmpty() ? QStringList{} : QStringList{shown});
    QCOMPARE(f.pictureName(), f.dir.filePath("sheet.bmp"));
    QCOMPARE(f.ui.SourceImage->grab().toImage(), picture);
    QCOMPARE(f.form.ColorUsed(), used);

    // The same texts as the button gives for the same file.
    const QStringList messages = fakeDialogs().messages;
    const QStringList errors = fakeDialogs().errors;
    fakeDialogs().clear();
    loadThroughWindow(f.form, f.dir.filePath(name));
    QCOMPARE(fakeDialogs().messages, messages);
    QCOMPARE(fakeDialogs().errors, errors);
}

void DropTest::foldersAndOtherURLsAreIgnored_data()
{
    QTest::addColumn<QList<QUrl>>("urls");

    QTest::newRow("a folder") << QList<QUrl>{QUrl::fromLocalFile(QDir::tempPath())};
    QTest::newRow("a web address") << QList<QUrl>{QUrl("https://example.org/sheet.bmp")};
    QTest::newRow("an empty list") << QList<QUrl>{};
}

void DropTest::foldersAndOtherURLsAreIgnored()
{
    QFETCH(QList<QUrl>, urls);

    WindowFixture f;
    QVERIFY(f.ready());
    fakeDialogs().clear();
    f.band({4, 6}, {11, 9});
    f.analyses.clear();

    const Dropped dropped = dropOn(f.form, urls);
    QVERIFY(!dropped.enterAccepted);
    QVERIFY(!dropped.dropAccepted);
    QVERIFY(fakeDialogs().messages.isEmpty());
    QVERIFY(fakeDialogs().errors.isEmpty());
    QCOMPARE(f.pictureName(), f.dir.filePath("sheet.bmp"));
    QCOMPARE(f.analyses.count(), 0);
}

PALCUT_WINDOW_TEST_MAIN(DropTest)
#include "DropTest.moc"
