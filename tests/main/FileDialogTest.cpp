#include "WindowFixture.h"

#include "main/QtDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <functional>

using palcut::core::Rect;
using palcut::main::QtDialogs;
using palcut::main::TMainForm;
using namespace pictures;

Q_DECLARE_METATYPE(Rect)

namespace {

void frame(TMainForm& form, Rect r)
{
    form.Frame = r;
    form.ShowSelectionInfo();
    form.MaskImageClick();
}

// Runs `show`, which opens a file dialog, and hands the dialog to `look` once
// it is up; then cancels it.
void inspectDialog(const std::function<void()>& show, const std::function<void(QFileDialog&)>& look)
{
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible())
            return;
        poll.stop();
        seen = true;
        look(*dialog);
        dialog->reject();
    });
    poll.start(10);
    show();
    QVERIFY(seen);
}

}  // namespace

class FileDialogTest : public QObject {
    Q_OBJECT

private slots:
    void saveSuggestsTheFramesPosition_data();
    void saveSuggestsTheFramesPosition();
    void dialogsStartWhereTheLastFileWas();
    void openDialogOffersBitmapsThenAllFiles();
    void saveDialogShowsTheSuggestion();
};

void FileDialogTest::saveSuggestsTheFramesPosition_data()
{
    QTest::addColumn<QString>("picture");  // empty: none loaded
    QTest::addColumn<int>("zoom");
    QTest::addColumn<Rect>("frame");
    QTest::addColumn<QString>("suggested");

    QTest::newRow("frame inside") << "sheet.bmp" << 1 << Rect{32, 16, 8, 8} << "sheet_32_16.bmp";
    QTest::newRow("picture pixels at any zoom") << "sheet.bmp" << 4 << Rect{32, 16, 8, 8} << "sheet_32_16.bmp";
    QTest::newRow("left of and above the picture") << "sheet.bmp" << 1 << Rect{-4, -2, 8, 8} << "sheet_-4_-2.bmp";
    QTest::newRow("dots in the name") << "hero.v2.bmp" << 1 << Rect{0, 0, 3, 3} << "hero.v2_0_0.bmp";
    QTest::newRow("no picture yet") << QString() << 1 << Rect{3, 4, 5, 6} << "untitled_3_4.bmp";
}

void FileDialogTest::saveSuggestsTheFramesPosition()
{
    QFETCH(QString, picture);
    QFETCH(int, zoom);
    QFETCH(Rect, frame);
    QFETCH(QString, suggested);

    WindowFixture f{QSize()};
    QVERIFY(f.ready());
    if (!picture.isEmpty()) {
        save(eightBit(64, 48, distinctPalette(), patternIndex), f.dir.filePath(picture));
        loadThroughWindow(f.form, f.dir.filePath(picture));
    }
    f.form.SetZoom(zoom, QPoint(0, 0));
    ::frame(f.form, frame);
    QTest::mouseClick(f.window(), Qt::LeftButton, {}, centreOf(f.form, f.form.SpeedButton2));
    // In the picture's folder; before anything is opened or saved, in the
    // dialog's own start folder.
    QCOMPARE(fakeDialogs().saveStarts, QStringList{picture.isEmpty() ? suggested : f.dir.filePath(suggested)});
}

void FileDialogTest::dialogsStartWhereTheLastFileWas()
{
    WindowFixture f{QSize()};
    QVERIFY(f.ready());
    const QDir root(f.dir.path());
    for (const char* folder : {"opened", "saved", "refused", "started"})
        QVERIFY(root.mkdir(folder));
    save(eightBit(64, 48, distinctPalette(), patternIndex), f.dir.filePath("opened/sheet.bmp"));
    save(eightBit(64, 48, distinctPalette(), patternIndex), f.dir.filePath("started/other.bmp"));
    saveTwentyFourBit(f.dir.filePath("refused/deep.bmp"));

    // Nothing opened yet: the platform's choice.
    f.form.LoadButtonClick();
    QCOMPARE(fakeDialogs().openStarts.last(), QString());

    loadThroughWindow(f.form, f.dir.filePath("opened/sheet.bmp"));
    f.form.LoadButtonClick();
    QCOMPARE(fakeDialogs().openStarts.last(), f.dir.filePath("opened"));

    frame(f.form, Rect{1, 2, 3, 4});
    saveThroughWindow(f.form, f.dir.filePath("saved/sprite.bmp"));
    QVERIFY(fakeDialogs().errors.isEmpty());
    f.form.LoadButtonClick();
    QCOMPARE(fakeDialogs().openStarts.last(), f.dir.filePath("saved"));
    f.form.SpeedButton2Click();
    QCOMPARE(fakeDialogs().saveStarts.last(), f.dir.filePath("saved/sheet_1_2.bmp"));

    // A refused picture is not opened: the folder stays.
    loadThroughWindow(f.form, f.dir.filePath("refused/deep.bmp"));
    QCOMPARE(fakeDialogs().messages, QStringList{TMainForm::NotEightBitMessage});
    f.form.LoadButtonClick();
    QCOMPARE(fakeDialogs().openStarts.last(), f.dir.filePath("saved"));

    // A file named on the command line is opened through LoadFile.
    f.form.LoadFile(f.dir.filePath("started/other.bmp"));
    f.form.SpeedButton2Click();
    QCOMPARE(fakeDialogs().saveStarts.last(), f.dir.filePath("started/other_1_2.bmp"));
}

void FileDialogTest::openDialogOffersBitmapsThenAllFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QtDialogs dialogs("palcut");
    inspectDialog([&] { dialogs.openFileName(dir.path()); },
                  [&](QFileDialog& dialog) {
                      QCOMPARE(dialog.nameFilters(), (QStringList{"Bitmap Files (*.bmp)", "All files (*)"}));
                      QCOMPARE(dialog.selectedNameFilter(), QStringLiteral("Bitmap Files (*.bmp)"));
                      QCOMPARE(dialog.directory().absolutePath(), QDir(dir.path()).absolutePath());
                      QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptOpen);
                  });
}

void FileDialogTest::saveDialogShowsTheSuggestion()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QtDialogs dialogs("palcut");
    inspectDialog([&] { dialogs.saveFileName(dir.filePath("sheet_32_16.bmp")); },
                  [&](QFileDialog& dialog) {
                      QCOMPARE(dialog.directory().absolutePath(), QDir(dir.path()).absolutePath());
                      QCOMPARE(dialog.selectedFiles(), QStringList{dir.filePath("sheet_32_16.bmp")});
                      QCOMPARE(dialog.nameFilters(), QStringList{"Bitmap Files(*.bmp)"});
                      QCOMPARE(dialog.defaultSuffix(), QStringLiteral("bmp"));
                      QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
                  });
}

PALCUT_WINDOW_TEST_MAIN(FileDialogTest)
#include "FileDialogTest.moc"
