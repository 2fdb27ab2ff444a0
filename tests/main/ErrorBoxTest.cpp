#include "TestPictures.h"

#include "main/TMainForm.h"

#include <QTemporaryDir>
#include <QTimer>

#include <stdexcept>
#include <string>

using palcut::main::MainForm;
using palcut::main::TMainForm;

namespace {

// A control whose press handler grabs the mouse and then fails the way a file
// operation does.
class FailingControl : public QWidget {
public:
    using QWidget::QWidget;
    std::string message;

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        grabMouse();
        throw std::runtime_error(message);
    }
};

// A control that counts the presses it handles.
class CountingControl : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

}  // namespace

class ErrorBoxTest : public QObject {
    Q_OBJECT

private slots:
    void init() { fakeDialogs().clear(); }
    void titleComesFromTheProgramFile();
    void handlerExceptionIsShownAndTheProgramGoesOn();
    void windowShowsItsCommandsExceptionsAndGoesOn();
    void startUpExceptionIsShownAndTheExitStatusIsZero();
    void closingTheWindowEndsTheRunWithStatusZero();
};

void ErrorBoxTest::titleComesFromTheProgramFile()
{
    const QString program = QCoreApplication::arguments().constFirst();
    QCOMPARE(testApp().title(), QStringLiteral("Errorboxtest"));
    QVERIFY(program.endsWith("/ErrorBoxTest"));
}

void ErrorBoxTest::handlerExceptionIsShownAndTheProgramGoesOn()
{
    QWidget window;
    window.resize(200, 100);
    FailingControl failing(&window);
    failing.setGeometry(0, 0, 100, 100);
    failing.message = "Cannot open file /nowhere/a.bmp";
    CountingControl counting(&window);
    counting.setGeometry(100, 0, 100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(50, 50));
    QCOMPARE(fakeDialogs().errors, QStringList{"Cannot open file /nowhere/a.bmp."});
    QCOMPARE(QWidget::mouseGrabber(), nullptr);

    // The next event is handled as usual.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(150, 50));
    QCOMPARE(counting.presses, 1);

    failing.message = "Stream read error.";
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(50, 50));
    QCOMPARE(fakeDialogs().errors.size(), 2);
    QCOMPARE(fakeDialogs().errors.last(), QStringLiteral("Stream read error."));
}

// A button's click() emits its signal straight into the window, outside the
// application's event handling: only the window's own guard stands between a
// failing command and the caller.
void ErrorBoxTest::windowShowsItsCommandsExceptionsAndGoesOn()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TMainForm form(fakeDialogs());
    const FormControls ui(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    const QString missing = dir.filePath("missing.bmp");
    fakeDialogs().openAnswers << missing;
    ui.LoadButton->click();
    QCOMPARE(fakeDialogs().errors, QStringList{QString("Cannot open file %1.").arg(missing)});
    QVERIFY(form.sheet().picture().empty());

    // The window goes on: the next commands work, and fail, as before.
    pictures::save(pictures::eightBit(8, 6, pictures::distinctPalette(), [](int x, int) { return x; }),
                   dir.filePath("sheet.bmp"));
    fakeDialogs().openAnswers << dir.filePath("sheet.bmp");
    ui.LoadButton->click();
    QCOMPARE(form.sheet().picture().width(), 8);
    form.placeFrame({0, 0, 4, 3});
    form.analyseFrame();
    const QString nowhere = dir.filePath("no/such/folder/cut.bmp");
    fakeDialogs().saveAnswers << nowhere;
    ui.SpeedButton2->click();
    QCOMPARE(fakeDialogs().errors.size(), 2);
    QCOMPARE(fakeDialogs().errors.last(), QString("Cannot create file %1.").arg(nowhere));
    fakeDialogs().saveAnswers << dir.filePath("cut.bmp");
    ui.SpeedButton2->click();
    QCOMPARE(pictures::load(dir.filePath("cut.bmp")).width(), 4);
    QCOMPARE(fakeDialogs().errors.size(), 2);
}

void ErrorBoxTest::startUpExceptionIsShownAndTheExitStatusIsZero()
{
    const int status = testApp().run([](palcut::main::Dialogs&) -> std::unique_ptr<TMainForm> {
        throw std::runtime_error("Out of system resources");
    });
    QCOMPARE(status, 0);
    QCOMPARE(fakeDialogs().errors, QStringList{"Out of system resources."});
    QCOMPARE(MainForm, nullptr);
}

void ErrorBoxTest::closingTheWindowEndsTheRunWithStatusZero()
{
    TMainForm* seen = nullptr;
    bool visible = false;
    QTimer::singleShot(0, [&] {
        seen = MainForm;
        visible = MainForm && MainForm->isVisible();
        MainForm->close();
    });
    const int status =
        testApp().run([](palcut::main::Dialogs& dialogs) { return std::make_unique<TMainForm>(dialogs); });
    QCOMPARE(status, 0);
    QVERIFY(seen);
    QVERIFY(visible);
    QCOMPARE(MainForm, nullptr);
    QVERIFY(fakeDialogs().errors.isEmpty());
}

PALCUT_WINDOW_TEST_MAIN(ErrorBoxTest)
#include "ErrorBoxTest.moc"
