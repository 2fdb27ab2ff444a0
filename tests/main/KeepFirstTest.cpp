#include "WindowFixture.h"

#include <QToolTip>

using palcut::core::Rect;
using palcut::image::Bitmap;
using palcut::image::PaletteEntry;
using palcut::main::KeepFirstCaption;
using palcut::main::NotEightBitMessage;
using namespace pictures;

Q_DECLARE_METATYPE(Rect)

namespace {

// Entry 200 repeats the colour of entry 7.
std::vector<PaletteEntry> sheetPalette()
{
    std::vector<PaletteEntry> palette = distinctPalette();
    palette[200] = palette[7];
    return palette;
}

struct Fixture : WindowFixture {
    Fixture() : WindowFixture(QSize{})
    {
        save(eightBit(64, 48, sheetPalette(), bandsIndex), dir.filePath("sheet.bmp"));
        loadThroughWindow(form, dir.filePath("sheet.bmp"));
    }

    QImage grid() { return ui.PaletteImage->grab().toImage(); }
    QString tipAt(int index)
    {
        const QPoint cell(index % 16 * 16 + 8, index / 16 * 16 + 8);
        QHelpEvent help(QEvent::ToolTip, cell, ui.PaletteImage->mapToGlobal(cell));
        QApplication::sendEvent(ui.PaletteImage, &help);
        return QToolTip::text();
    }
};

// The pixels of a cell's ring: its outermost two rows and columns.
bool onRing(int x, int y)
{
    const int cx = x % 16;
    const int cy = y % 16;
    return cx <= 1 || cy <= 1 || cx >= 14 || cy >= 14;
}

}  // namespace

class KeepFirstTest : public QObject {
    Q_OBJECT

private slots:
    void menuKeepsTheColourAndReleasesIt();
    void savePutsTheKeptColourFirst_data();
    void savePutsTheKeptColourFirst();
    void tooltipsTellTheWrittenEntries();
    void anotherPictureReleasesIt();
};

void KeepFirstTest::menuKeepsTheColourAndReleasesIt()
{
    Fixture f;
    QVERIFY(f.ready());
    f.select(Rect{5, 10, 20, 6});  // indices 3, 7 and 40
    const QImage plain = f.grid();

    Fixture::Menu menu = f.rightClick(40);
    QVERIFY(menu.shown);
    QCOMPARE(menu.items, QStringList{KeepFirstCaption});
    QVERIFY(!menu.checked);
    QCOMPARE(f.form.sheet().keptFirst(), std::optional<int>(40));
    // A black ring along the cell's edge and a white one inside it; the
    // used-colour circle and every other cell as they were.
    const QImage marked = f.grid();
    const int left = 40 % 16 * 16;
    const int top = 40 / 16 * 16;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const bool inCell = x >= left && x < left + 16 && y >= top && y < top + 16;
            if (!inCell || !onRing(x, y)) {
                if (marked.pixel(x, y) != plain.pixel(x, y))
                    QFAIL(qPrintable(QString("pixel %1,%2 changed").arg(x).arg(y)));
                continue;
            }
            const bool outer = x == left || y == top || x == left + 15 || y == top + 15;
            const bool inner = !outer && (x == left + 1 || y == top + 1 || x == left + 14 || y == top + 14);
            if (outer)
                QCOMPARE(marked.pixel(x, y), qRgb(0, 0, 0));
            else if (inner)
                QCOMPARE(marked.pixel(x, y), qRgb(255, 255, 255));
        }
    QCOMPARE(f.form.ColorCount(), 3);

    // Escape chooses nothing.
    menu = f.rightClick(40, false);
    QVERIFY(menu.shown && menu.checked);
    QCOMPARE(f.form.sheet().keptFirst(), std::optional<int>(40));

    // Choosing it on another cell moves the mark there.
    menu = f.rightClick(41);
    QVERIFY(menu.shown && !menu.checked);
    QCOMPARE(f.form.sheet().keptFirst(), std::optional<int>(41));
    QCOMPARE(f.grid().pixel(left, top), plain.pixel(left, top));

    // Choosing it again on the kept cell releases it.
    menu = f.rightClick(41);
    QVERIFY(menu.shown && menu.checked);
    QCOMPARE(f.form.sheet().keptFirst(), std::nullopt);
    QCOMPARE(f.grid(), plain);
}

void KeepFirstTest::savePutsTheKeptColourFirst_data()
{
    QTest::addColumn<Rect>("frame");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QList<int>>("written");  // the source indices of the written entries
    QTest::addColumn<int>("bitsPerPixel");
    QTest::addColumn<int>("bitDepth");  // the read-out

    QTest::newRow("used: moved to the front") << Rect{5, 10, 20, 6} << 40 << QList<int>{40, 3, 7} << 4 << 2;
    QTest::newRow("used already first") << Rect{5, 10, 20, 6} << 3 << QList<int>{3, 7, 40} << 4 << 2;
    QTest::newRow("not used: two colours become three") << Rect{5, 0, 10, 40} << 100 << QList<int>{100, 3, 7} << 4 << 2;
    QTest::newRow("not used: one colour becomes two") << Rect{0, 0, 10, 40} << 0 << QList<int>{0, 3} << 1 << 1;
    QTest::newRow("not used: sixteen become seventeen")
        << Rect{30, 0, 16, 4} << 3
        << QList<int>{3, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115} << 8 << 5;
    // Entry 200 has the colour of entry 7, which the frame uses.
    QTest::newRow("a repeat of a used colour") << Rect{5, 10, 10, 6} << 200 << QList<int>{7, 3} << 1 << 1;
}

void KeepFirstTest::savePutsTheKeptColourFirst()
{
    QFETCH(Rect, frame);
    QFETCH(int, kept);
    QFETCH(QList<int>, written);
    QFETCH(int, bitsPerPixel);
    QFETCH(int, bitDepth);

    Fixture f;
    QVERIFY(f.ready());
    f.select(frame);
    const auto used = f.form.ColorUsed();
    const int count = f.form.ColorCount();
    const QImage circles = f.grid();
    QVERIFY(f.rightClick(kept).shown);

    // The read-outs count what the file will hold; the analysis and its
    // circles stay as they were.
    QCOMPARE(f.ui.LabelCount->text(), QString::number(written.size()));
    QCOMPARE(f.ui.LabelBits->text(), QString::number(bitDepth));
    QCOMPARE(f.form.ColorUsed(), used);
    QCOMPARE(f.form.ColorCount(), count);
    for (int i = 0; i < 256; ++i)
        QCOMPARE(f.grid().pixel(i % 16 * 16 + 7, i / 16 * 16 + 7), circles.pixel(i % 16 * 16 + 7, i / 16 * 16 + 7));

    saveThroughWindow(f.form, f.dir.filePath("sprite.bmp"));
    QVERIFY(fakeDialogs().errors.isEmpty());
    const Bitmap saved = load(f.dir.filePath("sprite.bmp"));
    QCOMPARE(saved.bitsPerPixel(), bitsPerPixel);
    const std::vector<PaletteEntry> palette = sheetPalette();
    for (int k = 0; k < written.size(); ++k)
        QCOMPARE(rgbOf(saved.palette()[k]), rgbOf(palette[written[k]]));
    // Every pixel keeps its colour, at its entry among the written ones.
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const int index = indexAt(saved, x, y);
            QVERIFY(index < written.size());
            QCOMPARE(rgbOf(saved.palette()[index]), rgbOf(palette[bandsIndex(frame.left + x, frame.top + y)]));
        }
    QVERIFY2(f.ui.StatusLabel->text().contains(QString(", %1 colours,").arg(written.size())),
             qPrintable(f.ui.StatusLabel->text()));
}

void KeepFirstTest::tooltipsTellTheWrittenEntries()
{
    Fixture f;
    QVERIFY(f.ready());
    f.select(Rect{5, 10, 20, 6});  // indices 3, 7 and 40
    const auto line = [&f](int index) { return f.tipAt(index).section('\n', 1); };
    QCOMPARE(line(3), QStringLiteral("used: becomes entry 0"));
    QCOMPARE(line(40), QStringLiteral("used: becomes entry 2"));

    f.rightClick(40);
    QCOMPARE(line(40), QStringLiteral("kept first: becomes entry 0"));
    QCOMPARE(line(3), QStringLiteral("used: becomes entry 1"));
    QCOMPARE(line(7), QStringLiteral("used: becomes entry 2"));
    QVERIFY(f.tipAt(40).startsWith("Index 40  #"));

    f.rightClick(0);
    QCOMPARE(line(0), QStringLiteral("kept first, though not used: becomes entry 0"));
    QCOMPARE(line(3), QStringLiteral("used: becomes entry 1"));
    QCOMPARE(line(40), QStringLiteral("used: becomes entry 3"));
    QCOMPARE(f.tipAt(41).count('\n'), 0);
}

void KeepFirstTest::anotherPictureReleasesIt()
{
    Fixture f;
    QVERIFY(f.ready());
    f.select(Rect{5, 10, 20, 6});
    f.rightClick(40);
    const QImage marked = f.grid();

    // A refused picture changes nothing.
    saveTwentyFourBit(f.dir.filePath("deep.bmp"));
    loadThroughWindow(f.form, f.dir.filePath("deep.bmp"));
    QCOMPARE(fakeDialogs().messages, QStringList{NotEightBitMessage});
    QCOMPARE(f.form.sheet().keptFirst(), std::optional<int>(40));
    QCOMPARE(f.grid(), marked);

    loadThroughWindow(f.form, f.dir.filePath("sheet.bmp"));
    QCOMPARE(f.form.sheet().keptFirst(), std::nullopt);
    QCOMPARE(f.ui.LabelCount->text(), QStringLiteral("3"));
    QCOMPARE(f.grid().pixel(40 % 16 * 16, 40 / 16 * 16), rgbOf(sheetPalette()[40]));
    QCOMPARE(f.tipAt(40).section('\n', 1), QStringLiteral("used: becomes entry 2"));
}

PALCUT_WINDOW_TEST_MAIN(KeepFirstTest)
#include "KeepFirstTest.moc"
