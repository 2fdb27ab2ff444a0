#include "WindowFixture.h"

#include <QScrollBar>
#include <QWheelEvent>

using palcut::core::Rect;
using namespace pictures;

Q_DECLARE_METATYPE(Rect)

namespace {

// Frames `r` as the keys leave a frame, and saves it as `name` through the button.
void saveFrame(WindowFixture& f, Rect r, const QString& name)
{
    f.select(r);
    saveThroughWindow(f.form, f.dir.filePath(name));
}

// The note reads `text`, whole, inside the top bar at its right end.
bool statusShows(const FormControls& ui, const QString& text)
{
    const QRect r = ui.StatusLabel->geometry();
    return ui.StatusLabel->text() == text && ui.StatusLabel->toolTip() == text && ui.StatusLabel->isVisible() &&
        r.width() >= ui.StatusLabel->sizeHint().width() && r.right() == ui.Panel1->width() - 1 && r.top() == 0;
}

}  // namespace

class SaveStatusTest : public QObject {
    Q_OBJECT

private slots:
    void savedFileIsNamedInTheTopBar_data();
    void savedFileIsNamedInTheTopBar();
    void nextActionClearsIt_data();
    void nextActionClearsIt();
    void pointingAndScrollingKeepIt();
    void failedOrCancelledSaveShowsNothing();
};

void SaveStatusTest::savedFileIsNamedInTheTopBar_data()
{
    QTest::addColumn<Rect>("frame");
    QTest::addColumn<QString>("status");

    // patternIndex: (3x + 5y) mod 250.
    QTest::newRow("one colour, 8 bits") << Rect{0, 0, 1, 1} << "Saved out.bmp (1 × 1, 1 colour, 8 bits)";
    QTest::newRow("two colours, 1 bit") << Rect{0, 0, 2, 1} << "Saved out.bmp (2 × 1, 2 colours, 1 bit)";
    QTest::newRow("four colours, 4 bits") << Rect{2, 3, 4, 1} << "Saved out.bmp (4 × 1, 4 colours, 4 bits)";
    QTest::newRow("250 colours, 8 bits") << Rect{10, 20, 50, 30} << "Saved out.bmp (50 × 30, 250 colours, 8 bits)";
    // Outside the picture the region is white, which the palette lacks.
    QTest::newRow("nothing matched") << Rect{310, 0, 10, 10} << "Saved out.bmp (10 × 10, 0 colours, 1 bit)";
}

void SaveStatusTest::savedFileIsNamedInTheTopBar()
{
    QFETCH(Rect, frame);
    QFETCH(QString, status);

    WindowFixture f;
    QVERIFY(f.ready());
    QVERIFY(f.ui.StatusLabel->text().isEmpty());
    saveFrame(f, frame, "out.bmp");
    QVERIFY(fakeDialogs().errors.isEmpty());
    // Nothing modal: no message box.
    QVERIFY(fakeDialogs().messages.isEmpty());
    QVERIFY2(statusShows(f.ui, status), qPrintable(f.ui.StatusLabel->text()));
    QCOMPARE(f.ui.StatusLabel->text().contains(f.dir.path()), false);
    const palcut::image::Bitmap saved = load(f.dir.filePath("out.bmp"));
    QVERIFY(status.contains(QString("(%1 × %2,").arg(saved.width()).arg(saved.height())));
    QVERIFY(status.contains(QString(", %1 bit").arg(saved.bitsPerPixel())));
}

void SaveStatusTest::nextActionClearsIt_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("arrow key") << "arrow";
    QTest::newRow("escape") << "escape";
    QTest::newRow("a new band") << "band";
    QTest::newRow("dragging the frame") << "drag";
    QTest::newRow("zoom key") << "zoom";
    QTest::newRow("zoom wheel") << "wheel";
    QTest::newRow("Load Image, even cancelled") << "load";
    QTest::newRow("Save Image again, cancelled") << "save";
    QTest::newRow("Save Tiles") << "tiles";
    QTest::newRow("tile grid") << "grid";
    QTest::newRow("pixel grid") << "pixels";
}

void SaveStatusTest::nextActionClearsIt()
{
    QFETCH(QString, action);

    WindowFixture f;
    QVERIFY(f.ready());
    saveFrame(f, Rect{4, 6, 8, 4}, "out.bmp");
    QVERIFY(!f.ui.StatusLabel->text().isEmpty());

    if (action == "arrow") {
        f.key(Qt::Key_Right);
    } else if (action == "escape") {
        f.key(Qt::Key_Escape);
    } else if (action == "band") {
        f.band({20, 20}, {25, 25});
    } else if (action == "drag") {
        f.press(Qt::LeftButton, {5, 7});
        f.move({9, 7});
        f.release(Qt::LeftButton, {9, 7});
    } else if (action == "zoom") {
        f.key(Qt::Key_Plus, Qt::ControlModifier);
    } else if (action == "wheel") {
        QWidget* view = f.ui.ScrollBox1->viewport();
        QWheelEvent event(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view, &event);
    } else if (action == "load") {
        f.click(f.ui.LoadButton);
    } else if (action == "save") {
        f.click(f.ui.SpeedButton2);
    } else if (action == "tiles") {
        f.click(f.ui.SaveTilesButton);
    } else if (action == "grid") {
        f.click(f.ui.TileGridButton);
    } else if (action == "pixels") {
        f.click(f.ui.PixelGridButton);
    }
    QCOMPARE(f.ui.StatusLabel->text(), QString());
}

void SaveStatusTest::pointingAndScrollingKeepIt()
{
    WindowFixture f({2000, 1500});
    QVERIFY(f.ready());
    saveFrame(f, Rect{4, 6, 8, 4}, "out.bmp");
    const QString status = f.ui.StatusLabel->text();
    QVERIFY(statusShows(f.ui, status));

    f.move({100, 100});
    QVERIFY(!f.ui.PointerLabel->text().isEmpty());
    f.ui.ScrollBox1->verticalScrollBar()->setValue(300);
    f.form.resize(1000, 500);
    QVERIFY(QTest::qWaitFor([&] { return f.ui.Panel1->width() == 1000; }));
    QVERIFY(statusShows(f.ui, status));

    // Too short a bar for the whole note: shortened in the middle, never over
    // the commands and the zoom, and whole in its tooltip.
    f.form.resize(560, 500);
    QVERIFY(QTest::qWaitFor([&] { return f.ui.Panel1->width() == 560; }));
    const QRect r = f.ui.StatusLabel->geometry();
    QVERIFY2(f.ui.StatusLabel->text().contains(QChar(0x2026)), qPrintable(f.ui.StatusLabel->text()));
    QVERIFY2(f.ui.StatusLabel->text().startsWith("S"), qPrintable(f.ui.StatusLabel->text()));
    QCOMPARE(f.ui.StatusLabel->toolTip(), status);
    QCOMPARE(r.right(), 559);
    QVERIFY(r.left() > f.ui.ZoomLabel->geometry().right());
}

void SaveStatusTest::failedOrCancelledSaveShowsNothing()
{
    WindowFixture f;
    QVERIFY(f.ready());
    f.band({4, 6}, {11, 9});
    f.click(f.ui.SpeedButton2);
    QCOMPARE(f.ui.StatusLabel->text(), QString());
    saveThroughWindow(f.form, f.dir.filePath("no/such/folder/out.bmp"));
    QCOMPARE(fakeDialogs().errors.size(), 1);
    QCOMPARE(f.ui.StatusLabel->text(), QString());
}

PALCUT_WINDOW_TEST_MAIN(SaveStatusTest)
#include "SaveStatusTest.moc"
