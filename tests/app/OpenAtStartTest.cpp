/*
 * Checks what happens to a picture named on the command line, by running the whole application
 * inside the test process. runWith queues a probe, enters the application's run and gets control
 * back once the probe has closed the window. The probe copies what the window and the fake dialogs
 * hold into a Seen, because the window is gone by the time the tests compare. Refusals are
 * compared with those the open dialog's route gives for the same file.
 */
#include "TestPictures.h"

#include "main/TMainForm.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

using palcut::image::PaletteEntry;
using palcut::main::MainForm;
using palcut::main::TMainForm;
using namespace pictures;

namespace {

// What a run of the program showed once the start-up load had ended.
struct Seen {
    bool settled = false;
    bool windowShown = false;
    bool pictureLoaded = false;
    int width = 0;
    int height = 0;
    palcut::core::PaletteTable palette{};
    QStringList messages;
    QStringList errors;
};

// Runs the program as main() does, with `startFile` from the command line, and
// closes the window once the picture is in or a box has been shown.
Seen runWith(const QString& startFile)
{
    // The fake dialogs are shared by all runs; a box left from an earlier one would end the wait
    // below at once.
    fakeDialogs().clear();
    Seen seen;
    // Queued before run() is entered, because run() blocks until the window closes; the probe
    // fires from the event loop.
    QTimer::singleShot(0, [&seen] {
        // On a timeout `settled` stays false and the window is still closed, so the test fails
        // instead of hanging.
        seen.settled = QTest::qWaitFor([] {
            return !MainForm->sheet().picture().empty() || !fakeDialogs().messages.isEmpty() ||
                !fakeDialogs().errors.isEmpty();
        });
        seen.windowShown = MainForm->isVisible();
        seen.pictureLoaded = !MainForm->sheet().picture().empty();
        seen.width = MainForm->sheet().picture().width();
        seen.height = MainForm->sheet().picture().height();
        seen.palette = MainForm->PaletteEntries();
        seen.messages = fakeDialogs().messages;
        seen.errors = fakeDialogs().errors;
        MainForm->close();
    });
    testApp().run([](palcut::main::Dialogs& dialogs) { return std::make_unique<TMainForm>(dialogs); }, startFile);
    return seen;
}

}  // namespace

class OpenAtStartTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void opensThePicture_data();
    void opensThePicture();
    void refusesAsLoadImageDoes_data();
    void refusesAsLoadImageDoes();

private:
    // Removed together with the test object, so the files made in initTestCase serve every test.
    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }
};

void OpenAtStartTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    // Each of the 35 pixels gets its own palette index, from 0 at the top left to 6 + 7 * 4 = 34
    // in the last corner.
    save(eightBit(7, 5, distinctPalette(), [](int x, int y) { return x + 7 * y; }), path("sheet.bmp"));
    saveTwentyFourBit(path("photo.bmp"));
    writeText(path("notes.bmp"), "not a picture\n");
    QVERIFY(QDir(dir_.path()).mkdir("folder.bmp"));
}

void OpenAtStartTest::opensThePicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("workingFolder");

    QTest::newRow("absolute path") << path("sheet.bmp") << QDir::currentPath();
    QTest::newRow("relative to the working folder") << "sheet.bmp" << dir_.path();
}

void OpenAtStartTest::opensThePicture()
{
    QFETCH(QString, name);
    QFETCH(QString, workingFolder);

    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workingFolder));
    const Seen seen = runWith(name);
    // Restored before the results are checked: a failing check leaves the function, and later
    // tests would run in the wrong folder.
    QVERIFY(QDir::setCurrent(before));

    QVERIFY(seen.settled);
    QVERIFY(seen.windowShown);
    QVERIFY(seen.pictureLoaded);
    QCOMPARE(seen.width, 7);
    QCOMPARE(seen.height, 5);
    QVERIFY(std::ranges::equal(seen.palette, distinctPalette()));
    QCOMPARE(seen.messages, QStringList());
    QCOMPARE(seen.errors, QStringList());
    // The window must have been destroyed and the global pointer reset by the end of the run.
    QCOMPARE(MainForm, nullptr);
}

void OpenAtStartTest::refusesAsLoadImageDoes_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("24-bit picture") << "photo.bmp";
    QTest::newRow("not a BMP file") << "notes.bmp";
    QTest::newRow("folder") << "folder.bmp";
    QTest::newRow("missing file") << "missing.bmp";
}

// The same box with the same text as when the open dialog gives the name; the
// window stays, with no picture.
void OpenAtStartTest::refusesAsLoadImageDoes()
{
    QFETCH(QString, name);

    fakeDialogs().clear();
    QStringList dialogMessages;
    QStringList dialogErrors;
    {
        // The inner block destroys this window before runWith creates its own.
        TMainForm form(fakeDialogs());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        loadThroughWindow(form, path(name));
        dialogMessages = fakeDialogs().messages;
        dialogErrors = fakeDialogs().errors;
    }
    // Exactly one box must have appeared; otherwise two runs that both stayed silent would count
    // as equal.
    QCOMPARE(dialogMessages.size() + dialogErrors.size(), 1);

    // Uses the same absolute path as above, so that a text naming the file can match.
    const Seen seen = runWith(path(name));
    QVERIFY(seen.settled);
    QVERIFY(seen.windowShown);
    QVERIFY(!seen.pictureLoaded);
    QCOMPARE(seen.messages, dialogMessages);
    QCOMPARE(seen.errors, dialogErrors);
}

PALCUT_WINDOW_TEST_MAIN(OpenAtStartTest)
#include "OpenAtStartTest.moc"
