#include "WindowFixture.h"

#include "main/dialogs/QtDialogs.h"
#include "png/PngFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

using palcut::core::Rect;
using palcut::image::Bitmap;
using palcut::main::QtDialogs;
using palcut::main::NotEightBitMessage;
using namespace pictures;

Q_DECLARE_METATYPE(Rect)

namespace {

// Runs `show`, which opens a file dialog, and hands the dialog to `look` once
// it is up; then cancels it unless `look` closed it.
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
        if (dialog->isVisible())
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
    void openDialogOffersPicturesThenAllFiles();
    void saveDialogShowsTheSuggestion_data();
    void saveDialogShowsTheSuggestion();
    void tileFolderMayBeNew_data();
    void tileFolderMayBeNew();
    void atlasDialogAsksForAPaletteEachAnimation();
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
    // The picture's own format, as its first bytes tell it.
    QTest::newRow("PNG picture") << "sheet.png" << 1 << Rect{32, 16, 8, 8} << "sheet_32_16.png";
    QTest::newRow("PNG picture named .bmp") << "odd.bmp" << 1 << Rect{32, 16, 8, 8} << "odd_32_16.png";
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
        const Bitmap sheet = eightBit(64, 48, distinctPalette(), patternIndex);
        if (suggested.endsWith(".png"))
            palcut::png::saveToFile(sheet, QFile::encodeName(f.dir.filePath(picture)).toStdString());
        else
            save(sheet, f.dir.filePath(picture));
        loadThroughWindow(f.form, f.dir.filePath(picture));
        QVERIFY(fakeDialogs().errors.isEmpty());
    }
    f.form.setZoom(zoom, QPoint(0, 0));
    f.select(frame);
    f.click(f.ui.SpeedButton2);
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
    f.click(f.ui.LoadButton);
    QCOMPARE(fakeDialogs().openStarts.last(), QString());

    loadThroughWindow(f.form, f.dir.filePath("opened/sheet.bmp"));
    f.click(f.ui.LoadButton);
    QCOMPARE(fakeDialogs().openStarts.last(), f.dir.filePath("opened"));

    f.select(Rect{1, 2, 3, 4});
    saveThroughWindow(f.form, f.dir.filePath("saved/sprite.bmp"));
    QVERIFY(fakeDialogs().errors.isEmpty());
    f.click(f.ui.LoadButton);
    QCOMPARE(fakeDialogs().openStarts.last(), f.dir.filePath("saved"));
    f.click(f.ui.SpeedButton2);
    QCOMPARE(fakeDialogs().saveStarts.last(), f.dir.filePath("saved/sheet_1_2.bmp"));

    // A refused picture is not opened: the folder stays.
    loadThroughWindow(f.form, f.dir.filePath("refused/deep.bmp"));
    QCOMPARE(fakeDialogs().messages, QStringList{NotEightBitMessage});
    f.click(f.ui.LoadButton);
    QCOMPARE(fakeDialogs().openStarts.last(), f.dir.filePath("saved"));

    // A file named on the command line is opened as the dialog's name is.
    f.form.openPicture(f.dir.filePath("started/other.bmp"));
    f.click(f.ui.SpeedButton2);
    QCOMPARE(fakeDialogs().saveStarts.last(), f.dir.filePath("started/other_1_2.bmp"));
}

void FileDialogTest::openDialogOffersPicturesThenAllFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QtDialogs dialogs("palcut");
    inspectDialog([&] { dialogs.openFileName(dir.path()); },
                  [&](QFileDialog& dialog) {
                      QCOMPARE(dialog.nameFilters(),
                               (QStringList{"Pictures (*.bmp *.png)", "Bitmap Files (*.bmp)", "PNG Files (*.png)",
                                            "All files (*)"}));
                      QCOMPARE(dialog.selectedNameFilter(), QStringLiteral("Pictures (*.bmp *.png)"));
                      QCOMPARE(dialog.directory().absolutePath(), QDir(dir.path()).absolutePath());
                      QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptOpen);
                  });
}

void FileDialogTest::saveDialogShowsTheSuggestion_data()
{
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("suffix");

    QTest::newRow("BMP") << "sheet_32_16.bmp"
                         << "Bitmap Files (*.bmp)"
                         << "bmp";
    QTest::newRow("PNG") << "sheet_32_16.png"
                         << "PNG Files (*.png)"
                         << "png";
}

void FileDialogTest::saveDialogShowsTheSuggestion()
{
    QFETCH(QString, suggested);
    QFETCH(QString, filter);
    QFETCH(QString, suffix);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QtDialogs dialogs("palcut");
    inspectDialog([&] { dialogs.saveFileName(dir.filePath(suggested)); },
                  [&](QFileDialog& dialog) {
                      QCOMPARE(dialog.directory().absolutePath(), QDir(dir.path()).absolutePath());
                      QCOMPARE(dialog.selectedFiles(), QStringList{dir.filePath(suggested)});
                      QCOMPARE(dialog.nameFilters(), (QStringList{"Bitmap Files (*.bmp)", "PNG Files (*.png)"}));
                      QCOMPARE(dialog.selectedNameFilter(), filter);
                      QCOMPARE(dialog.defaultSuffix(), suffix);
                      QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
                      // Choosing the other type in the dialog: the suggestion and a
                      // name typed without a suffix take its suffix.
                      auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
                      QVERIFY(types != nullptr);
                      QTest::keyClick(types, types->currentIndex() == 0 ? Qt::Key_Down : Qt::Key_Up);
                      const QString otherSuffix = suffix == "png" ? "bmp" : "png";
                      QCOMPARE(dialog.defaultSuffix(), otherSuffix);
                      QCOMPARE(dialog.selectedFiles(), QStringList{dir.filePath("sheet_32_16." + otherSuffix)});
                  });
}

void FileDialogTest::tileFolderMayBeNew_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");  // relative to the start folder; empty: Choose stays disabled

    QTest::newRow("existing folder") << "old"
                                     << "old";
    QTest::newRow("new folder") << "new"
                                << "new";
    QTest::newRow("new folder in a new folder") << "new/deeper"
                                                << "new/deeper";
    QTest::newRow("new folder in an existing one") << "old/new"
                                                   << "old/new";
    QTest::newRow("existing file") << "notes.txt"
                                   << "";
    QTest::newRow("under an existing file") << "notes.txt/new"
                                            << "";
}

void FileDialogTest::tileFolderMayBeNew()
{
    QFETCH(QString, typed);
    QFETCH(QString, chosen);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("old"));
    QFile notes(dir.filePath("notes.txt"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.close();
    QtDialogs dialogs("palcut");
    QString folder;
    inspectDialog([&] { folder = dialogs.tileFolder(dir.path()); },
                  [&](QFileDialog& dialog) {
                      QCOMPARE(dialog.directory().absolutePath(), QDir(dir.path()).absolutePath());
                      auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
                      auto* buttons = dialog.findChild<QDialogButtonBox*>();
                      QVERIFY(name != nullptr && buttons != nullptr);
                      QPushButton* choose = buttons->button(QDialogButtonBox::Open);
                      QVERIFY(choose != nullptr);
                      // Typed as a user types: into the name box, which has the focus.
                      QVERIFY(QTest::qWaitForWindowActive(&dialog));
                      name->setFocus();
                      QTest::keyClicks(name, typed);
                      QCOMPARE(choose->isEnabled(), !chosen.isEmpty());
                      choose->click();
                      QCOMPARE(dialog.isVisible(), chosen.isEmpty());
                  });
    QCOMPARE(folder, chosen.isEmpty() ? QString() : dir.filePath(chosen));
    // Only chosen: nothing is made before the tiles are written.
    QVERIFY(!QFileInfo::exists(dir.filePath("new")));
}

void FileDialogTest::atlasDialogAsksForAPaletteEachAnimation()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QtDialogs dialogs("palcut");
    for (const bool each : {false, true}) {
        palcut::main::AtlasFileChoice chosen;
        inspectDialog([&] { chosen = dialogs.atlasFile(dir.filePath("sheet_atlas.png")); },
                      [&](QFileDialog& dialog) {
                          QCOMPARE(dialog.selectedFiles(), QStringList{dir.filePath("sheet_atlas.png")});
                          QCOMPARE(dialog.selectedNameFilter(), QStringLiteral("PNG Files (*.png)"));
                          QVERIFY(dialog.testOption(QFileDialog::DontConfirmOverwrite));
                          auto* box = dialog.findChild<QCheckBox*>("paletteEach");
                          QVERIFY(box != nullptr && box->isVisible());
                          QVERIFY(!box->isChecked());
                          box->setChecked(each);
                          auto* buttons = dialog.findChild<QDialogButtonBox*>();
                          QVERIFY(buttons != nullptr);
                          buttons->button(QDialogButtonBox::Save)->click();
                      });
        QCOMPARE(chosen.file, dir.filePath("sheet_atlas.png"));
        QCOMPARE(chosen.paletteEach, each);
    }
    palcut::main::AtlasFileChoice cancelled{"x", true};
    inspectDialog([&] { cancelled = dialogs.atlasFile(dir.filePath("sheet_atlas.png")); }, [](QFileDialog&) {});
    QVERIFY(cancelled.file.isEmpty());
    QVERIFY(!cancelled.paletteEach);
}

PALCUT_WINDOW_TEST_MAIN(FileDialogTest)
#include "FileDialogTest.moc"
