// The window's speed, each figure against its baseline in the same run:
//  - opening an 8192 × 8192 sheet, load and show, against reading the file;
//  - painting the whole picture area at 16× against painting it at 1×;
//  - the arrow-key handler on a 2048 × 2048 frame over a 4096 × 4096 picture
//    at 16× against 1× (and a plain copy of the region's 32-bit pixels), alone
//    and followed by the window's repaint;
//  - "Save Tiles" of a 4096 × 4096 sheet into 16 × 16 tiles against core's
//    SliceJob doing the same, and against palcut-cli slice as a process;
//  - painting the picture area over a 4096 × 4096 sheet with 10,000 regions
//    of 16 to 64 pixels outlined, against the same window without regions;
//  - the arrow-key handler with the tile grid's target set (the frame's
//    tiles converted again at each key), against the same without a target
//    and core's conversion of the frame's tiles alone.
// Each on a sprite sheet of 43 colours and on random indices.

#include "BenchSheets.h"

#include "core/targets/Target.h"
#include "core/targets/TileConversion.h"
#include "core/tiles/SliceJob.h"
#include "main/dialogs/QtDialogs.h"
#include "main/TMainForm.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QListView>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace {

using bench::Sheet;

constexpr int BigSide = 8192;
constexpr int SheetSide = 4096;
constexpr int FrameSide = 2048;

QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// The sheet of a size and kind as a file, written once.
QString sheetFile(int side, Sheet kind)
{
    static std::map<std::pair<int, Sheet>, QString> files;
    auto [at, added] = files.try_emplace({side, kind});
    if (added) {
        at->second = workDir().filePath(QString("%1-%2.bmp").arg(bench::nameOf(kind)).arg(side));
        bench::writeSheet(bench::makeSheet(side, kind), at->second);
    }
    return at->second;
}

// Qt's own dialogs where they show no window of their own (the progress
// dialog), fixed answers for the rest; a message is taken as read, an error
// box is kept for the benchmark to end on.
class BenchDialogs : public palcut::main::QtDialogs {
public:
    BenchDialogs() : QtDialogs("bench") {}
    QString folder;
    QString error;
    std::optional<palcut::core::TileSettings> tiles;

    QString openFileName(const QString&) override { return {}; }
    QString saveFileName(const QString&) override { return {}; }
    QString tileFolder(const QString&) override { return folder; }
    std::optional<palcut::core::TileSettings> tileSettings(const palcut::core::TileSettings&) override { return tiles; }
    bool confirm(const QString&) override { return true; }
    void showMessage(const QString&, const QString&) override {}
    void showError(const QString& text, const QString&) override { error = text; }
};

// A shown window with its own dialogs.
struct Window {
    BenchDialogs dialogs;
    palcut::main::TMainForm form{dialogs};

    Window()
    {
        form.show();
        // Painting starts once the window system has shown the window.
        while (!form.windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
    }
    // A control of the window by the name its form gives it.
    template <class Control>
    Control* control(const char* name)
    {
        return form.findChild<Control*>(QString::fromLatin1(name));
    }
    // Opens a picture as the open dialog's answer would: false when that
    // showed an error.
    bool open(const QString& file)
    {
        form.openPicture(file);
        return dialogs.error.isEmpty();
    }
};

void BM_OpenFileAlone(benchmark::State& state)
{
    const QString file = sheetFile(BigSide, Sheet(state.range(0)));
    const std::string name = QFile::encodeName(file).toStdString();
    for (auto _ : state) {
        const palcut::image::Bitmap picture = palcut::bmp::loadFromFile(name);
        benchmark::DoNotOptimize(picture.scanLine(0));
    }
    state.SetLabel(bench::nameOf(Sheet(state.range(0))));
}

// From the open dialog's answer to the picture on screen.
void BM_OpenAndShow(benchmark::State& state)
{
    const QString file = sheetFile(BigSide, Sheet(state.range(0)));
    Window window;
    for (auto _ : state) {
        if (!window.open(file)) {
            state.SkipWithError("the sheet did not open");
            break;
        }
        window.form.repaint();
    }
    state.SetLabel(bench::nameOf(Sheet(state.range(0))));
}

// Repaints the picture area, zoomed and scrolled to the middle of the sheet.
void paintMiddle(benchmark::State& state, Window& window, int zoom, const QString& what)
{
    auto* area = window.control<QScrollArea>("ScrollBox1");
    QWidget* view = area->viewport();
    window.form.setZoom(zoom, view->rect().center());
    QScrollBar* horizontal = area->horizontalScrollBar();
    QScrollBar* vertical = area->verticalScrollBar();
    horizontal->setValue(horizontal->maximum() / 2);
    vertical->setValue(vertical->maximum() / 2);
    for (auto _ : state)
        view->repaint();
    state.SetLabel(
        QString("%1 at %2x, %3 x %4").arg(what).arg(zoom).arg(view->width()).arg(view->height()).toStdString());
}

// The whole picture area painted at a zoom, over the middle of the picture.
void BM_PaintArea(benchmark::State& state)
{
    const auto kind = Sheet(state.range(0));
    const int zoom = int(state.range(1));
    Window window;
    if (!window.open(sheetFile(BigSide, kind)))
        state.SkipWithError("the sheet did not open");
    paintMiddle(state, window, zoom, bench::nameOf(kind));
}

void BM_RegionCopyBaseline(benchmark::State& state)
{
    const std::size_t bytes = std::size_t(FrameSide) * FrameSide * 4;
    std::vector<std::uint8_t> from(bytes, 1);
    std::vector<std::uint8_t> to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

// One key-down moves a 2048 × 2048 frame over a loaded 4096 × 4096 sheet,
// refreshes the read-outs, analyses the region and redraws the grid; with
// `repaint`, the window is then painted as the user sees it.
void arrowKeys(benchmark::State& state, bool repaint, const char* target = nullptr)
{
    const auto kind = Sheet(state.range(0));
    const int zoom = int(state.range(1));
    Window window;
    auto& form = window.form;
    if (!window.open(sheetFile(SheetSide, kind)))
        state.SkipWithError("the sheet did not open");
    if (target != nullptr) {
        window.dialogs.tiles = palcut::core::TileSettings{{}, true, false, target};
        window.control<QToolButton>("TileGridButton")->click();
        if (form.sheet().tiles().target != target)
            state.SkipWithError("the target was not set");
    }
    form.setZoom(zoom, QPoint(0, 0));
    form.placeFrame({1000, 1000, FrameSide, FrameSide});
    form.analyseFrame();
    if (form.sheet().frame().width != FrameSide || form.ColorCount() == 0)
        state.SkipWithError("the frame was not set up");
    // The frame's top-left corner in view, as after framing it.
    auto* area = window.control<QScrollArea>("ScrollBox1");
    const QWidget* frame = window.control<QWidget>("MaskImage");
    area->horizontalScrollBar()->setValue(frame->x() - 100);
    area->verticalScrollBar()->setValue(frame->y() - 100);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    bool toTheRight = true;
    for (auto _ : state) {
        QCoreApplication::sendEvent(&form, toTheRight ? &right : &left);
        if (repaint)
            form.repaint();
        toTheRight = !toTheRight;
    }
    state.counters["colours"] = form.ColorCount();
    state.SetLabel(QString("%1 at %2x%3")
                       .arg(bench::nameOf(kind))
                       .arg(zoom)
                       .arg(target != nullptr ? QString(", for ") + target : QString())
                       .toStdString());
}

void BM_ArrowKeyHandler(benchmark::State& state)
{
    arrowKeys(state, false);
}

void BM_ArrowKeyHandlerAndRepaint(benchmark::State& state)
{
    arrowKeys(state, true);
}

// The frame's tiles are converted for the target at each key; the window's
// line and marks follow.
void BM_ArrowKeyWithTarget(benchmark::State& state)
{
    arrowKeys(state, true, "snes4");
}

// core's conversion of the frame's tiles (moved by a pixel, as the keys
// move it) for the target, alone.
void BM_ConvertFrameBaseline(benchmark::State& state)
{
    const auto kind = Sheet(state.range(0));
    const palcut::image::Bitmap picture =
        palcut::bmp::loadFromFile(QFile::encodeName(sheetFile(SheetSide, kind)).toStdString());
    const palcut::core::Target& target = *palcut::core::findTarget("snes4");
    int left = 1001;
    for (auto _ : state) {
        palcut::core::TileConversionRequest request;
        request.plan.area = palcut::core::Rect{left, 1000, FrameSide, FrameSide};
        try {
            benchmark::DoNotOptimize(palcut::core::convertTiles(picture, target, request).arranged.map.data());
        } catch (const std::exception&) {
            // The random sheet does not fit: its refusal is what is timed.
        }
        left = left == 1001 ? 1000 : 1001;
    }
    state.SetLabel(QString("%1, for snes4").arg(bench::nameOf(kind)).toStdString());
}

// Each run writes into a folder of its own that is removed, untimed, after it.
template <class Run>
void eachIntoNewFolder(benchmark::State& state, Run run)
{
    int round = 0;
    for (auto _ : state) {
        const QString folder = workDir().filePath(QString("tiles-%1").arg(round++));
        run(folder);
        state.PauseTiming();
        QDir(folder).removeRecursively();
        state.ResumeTiming();
    }
}

void BM_SliceJob(benchmark::State& state)
{
    const auto kind = Sheet(state.range(0));
    const palcut::image::Bitmap picture =
        palcut::bmp::loadFromFile(QFile::encodeName(sheetFile(SheetSide, kind)).toStdString());
    eachIntoNewFolder(state, [&](const QString& folder) {
        palcut::core::SliceJob job(picture,
                                   {.grid = palcut::core::TileGrid(SheetSide, SheetSide, 16, 16, {0, 0}, {0, 0}),
                                    .area = {0, 0, SheetSide, SheetSide},
                                    .folder = QFile::encodeName(folder).toStdString(),
                                    .name = bench::nameOf(kind)});
        if (!job.write(false))
            state.SkipWithError("cancelled");
    });
    state.SetLabel(bench::nameOf(kind));
}

void BM_SliceCli(benchmark::State& state)
{
    const auto kind = Sheet(state.range(0));
    const QString file = sheetFile(SheetSide, kind);
    eachIntoNewFolder(state, [&](const QString& folder) {
        QProcess cli;
        cli.start(PALCUT_CLI_PATH, {"slice", file, "--tile", "16x16", "-o", folder});
        if (!cli.waitForFinished(-1) || cli.exitCode() != 0)
            state.SkipWithError("palcut-cli slice failed");
    });
    state.SetLabel(bench::nameOf(kind));
}

// "Save Tiles…" as clicked, with the picture loaded and no frame.
void BM_SaveTiles(benchmark::State& state)
{
    const auto kind = Sheet(state.range(0));
    Window window;
    if (!window.open(sheetFile(SheetSide, kind))) {
        state.SkipWithError("the sheet did not open");
        return;
    }
    window.form.placeFrame({0, 0, 0, 0});
    auto* saveTiles = window.control<QToolButton>("SaveTilesButton");
    eachIntoNewFolder(state, [&](const QString& folder) {
        window.dialogs.folder = folder;
        saveTiles->click();
    });
    if (!window.dialogs.error.isEmpty())
        state.SkipWithError("Save Tiles failed");
    state.SetLabel(bench::nameOf(kind));
}

// A window over the 4096 × 4096 sprite sheet with its regions panel shown,
// made once: with `regions`, 10,000 regions on a grid 40 pixels apart, each
// 16 to 64 pixels wide and high (the larger ones overlap their neighbours,
// which costs the drawing what touching sprites would), added as Enter adds
// them.
Window& outlinedWindow(bool regions)
{
    static std::map<bool, std::unique_ptr<Window>> windows;
    auto& window = windows[regions];
    if (window)
        return *window;
    window = std::make_unique<Window>();
    if (!window->open(sheetFile(SheetSide, Sheet::Sprites)))
        return *window;
    window->control<QToolButton>("RegionsButton")->click();
    if (regions) {
        std::mt19937 random(11);
        std::uniform_int_distribution<int> side(16, 64);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        for (int row = 0; row < 100; ++row)
            for (int column = 0; column < 100; ++column) {
                const int width = side(random);
                window->form.placeFrame({40 + column * 40, 40 + row * 40, width, side(random)});
                QCoreApplication::sendEvent(&window->form, &enter);
            }
    }
    window->form.placeFrame({0, 0, 0, 0});
    return *window;
}

// The picture area painted at a zoom over the middle of the sheet, with or
// without the regions' outlines.
void BM_PaintOutlines(benchmark::State& state)
{
    const int zoom = int(state.range(0));
    const bool regions = state.range(1) != 0;
    Window& window = outlinedWindow(regions);
    if (window.form.sheet().regions().size() != (regions ? 10000u : 0u))
        state.SkipWithError("the regions were not made");
    paintMiddle(state, window, zoom, regions ? "10000 regions" : "no regions");
}

// An arrow key moving the frame among 10,000 regions, with the region in the
// middle current (it moves with the frame: the list, the outlines and the
// undo step follow) or with no region current.
void BM_NudgeAmongRegions(benchmark::State& state)
{
    const bool onRegion = state.range(0) != 0;
    Window& window = outlinedWindow(true);
    auto& form = window.form;
    auto* list = window.control<QListView>("RegionsList");
    constexpr int Middle = 5050;
    if (onRegion)
        emit list->clicked(list->model()->index(Middle, 0));
    else
        form.placeFrame({2010, 2010, 40, 40});
    if (form.sheet().currentRegion() != (onRegion ? std::optional<std::size_t>(Middle) : std::nullopt))
        state.SkipWithError("the frame was not set up");
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    bool toTheRight = true;
    for (auto _ : state) {
        QCoreApplication::sendEvent(&form, toTheRight ? &right : &left);
        form.repaint();
        toTheRight = !toTheRight;
    }
    form.placeFrame({0, 0, 0, 0});
    state.SetLabel(onRegion ? "the current region's frame" : "a frame that is no region");
}

constexpr int Sprites = int(Sheet::Sprites);
constexpr int Random = int(Sheet::Random);

BENCHMARK(BM_OpenFileAlone)->Arg(Sprites)->Arg(Random)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndShow)->Arg(Sprites)->Arg(Random)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintArea)->ArgsProduct({{Sprites, Random}, {1, 16}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionCopyBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrowKeyHandler)->ArgsProduct({{Sprites, Random}, {1, 16}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrowKeyHandlerAndRepaint)->ArgsProduct({{Sprites, Random}, {1, 16}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrowKeyWithTarget)->ArgsProduct({{Sprites, Random}, {1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertFrameBaseline)->Arg(Sprites)->Arg(Random)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SliceJob)->Arg(Sprites)->Arg(Random)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SliceCli)->Arg(Sprites)->Arg(Random)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintOutlines)->ArgsProduct({{1, 8}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NudgeAmongRegions)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveTiles)->Arg(Sprites)->Arg(Random)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
