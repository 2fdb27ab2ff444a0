// The sprite set's parts of the window: Alt + click sets the current
// region's pivot, shown as a cross, one undo step; Export Atlas from its
// button.
#include "WindowFixture.h"

#include <QDir>
#include <QFileInfo>

using palcut::core::Pivot;
using palcut::core::Rect;

namespace {

QString status(const WindowFixture& f)
{
    return f.ui.StatusLabel->toolTip();
}

// An Alt + click at a point of the picture, in picture pixels at the view's zoom.
void altClick(WindowFixture& f, QPointF picture)
{
    const int z = f.form.zoom();
    const QPoint at = f.ui.SourceImage->mapTo(&f.form, QPoint(int(picture.x() * z), int(picture.y() * z)));
    QTest::mouseClick(f.window(), Qt::LeftButton, Qt::AltModifier, at);
}

std::optional<Pivot> pivotOf(const WindowFixture& f, std::size_t region)
{
    return f.form.sheet().regions()[region].pivot;
}

}  // namespace

class PivotWindowTest : public QObject {
    Q_OBJECT

private slots:
    void altClickSetsThePivotOfTheCurrentRegion();
    void exportAtlasIsTheRegionsPanelsCommand();
};

void PivotWindowTest::altClickSetsThePivotOfTheCurrentRegion()
{
    WindowFixture f;
    QVERIFY(f.ready());
    // Without regions, Alt changes nothing of a band.
    const auto windowPoint = [&](QPoint p) { return f.ui.SourceImage->mapTo(&f.form, p); };
    QTest::mousePress(f.window(), Qt::LeftButton, Qt::AltModifier, windowPoint({5, 5}));
    QTest::mouseMove(f.window(), windowPoint({25, 15}));
    QTest::mouseRelease(f.window(), Qt::LeftButton, Qt::AltModifier, windowPoint({25, 15}));
    QVERIFY(f.frame() == (Rect{5, 5, 21, 11}));

    const Rect region{10, 10, 20, 20};
    f.form.placeFrame(region);
    f.key(Qt::Key_Return);
    altClick(f, {15, 20});
    QCOMPARE(status(f), QStringLiteral("Alt + click sets the pivot of the current region: choose a region first"));
    QVERIFY(!pivotOf(f, 0));

    f.form.placeFrame({});
    f.press(Qt::LeftButton, {15, 15});
    f.release(Qt::LeftButton, {15, 15});
    QCOMPARE(f.form.sheet().currentRegion(), std::size_t(0));
    f.form.setZoom(4, QPoint(0, 0));
    const QImage plain = f.ui.SourceImage->grab().toImage();

    // On the frame, which the current region is, and just past its bottom edge, on the picture.
    altClick(f, {15, 20});
    QCOMPARE(status(f), QStringLiteral("Pivot of \"sheet_0\": 0.25, 0.5"));
    QVERIFY(pivotOf(f, 0) == (Pivot{0.25F, 0.5F}));
    altClick(f, {20, 30});
    QVERIFY(pivotOf(f, 0) == (Pivot{0.5F, 1}));
    QVERIFY2(f.frame() == region, "no band, no drag");
    QCOMPARE(f.form.sheet().currentRegion(), std::size_t(0));
    altClick(f, {40, 40});
    QCOMPARE(status(f), QStringLiteral("The pivot of \"sheet_0\" goes inside it"));
    QVERIFY(pivotOf(f, 0) == (Pivot{0.5F, 1}));

    // Each pivot undoes as a step of its own.
    f.key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(pivotOf(f, 0) == (Pivot{0.25F, 0.5F}));

    // The cross at (15, 20): device pixel (60, 80) at zoom 4, arms of 4 rimmed with the light colour.
    const QImage shown = f.ui.SourceImage->grab().toImage();
    using palcut::main::TPictureView;
    const struct {
        int x, y;
        QRgb colour;
    } cross[] = {
        {60, 80, TPictureView::OutlineDark},  {56, 80, TPictureView::OutlineDark},
        {64, 80, TPictureView::OutlineDark},  {60, 76, TPictureView::OutlineDark},
        {60, 84, TPictureView::OutlineDark},  {65, 80, TPictureView::OutlineLight},
        {61, 79, TPictureView::OutlineLight}, {60, 85, TPictureView::OutlineLight},
    };
    for (const auto& c : cross)
        QCOMPARE(shown.pixel(c.x, c.y), c.colour);
    QCOMPARE(shown.pixel(67, 80), plain.pixel(67, 80));
    QVERIFY(plain.pixel(60, 80) != TPictureView::OutlineDark);

    f.key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!pivotOf(f, 0));
    QCOMPARE(f.ui.SourceImage->grab().toImage(), plain);
}

void PivotWindowTest::exportAtlasIsTheRegionsPanelsCommand()
{
    WindowFixture f;
    QVERIFY(f.ready());
    auto* button = f.form.findChild<QToolButton*>("ExportAtlasButton");
    QVERIFY(button != nullptr);
    QVERIFY2(!button->isVisible(), "the regions' panel shows once there are regions");
    f.form.placeFrame({10, 10, 20, 20});
    f.key(Qt::Key_Return);
    f.form.placeFrame({40, 10, 8, 8});
    f.key(Qt::Key_Return);
    QVERIFY(button->isVisible());
    fakeDialogs().atlasAnswers << f.dir.filePath("atlas.png");
    f.click(button);
    QVERIFY2(fakeDialogs().errors.isEmpty(), qPrintable(fakeDialogs().errors.join('\n')));
    QVERIFY(status(f).startsWith("Packed 2 regions into atlas.png"));
    QVERIFY(QFileInfo(f.dir.filePath("atlas.png")).size() > 0);
    QVERIFY(QFileInfo(f.dir.filePath("atlas.json")).size() > 0);
}

PALCUT_WINDOW_TEST_MAIN(PivotWindowTest)
#include "PivotWindowTest.moc"
