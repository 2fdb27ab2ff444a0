// The arrow-key handler as a user feels it: one key-down moves a 2048 × 2048
// frame over a loaded 4096 × 4096 picture, refreshes the read-outs, analyses
// the region and redraws the grid. Baseline in the same run: a plain copy of
// the region's 32-bit pixels.

#include "image/Bitmap.h"
#include "bmp/BmpFile.h"
#include "main/Dialogs.h"
#include "main/TMainForm.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int PictureSide = 4096;
constexpr int FrameSide = 2048;

// Answers the open dialog with one file; nothing else is expected.
class OneFileDialogs : public palcut::main::Dialogs {
public:
    explicit OneFileDialogs(QString file) : file_(std::move(file)) {}
    QString openFileName(const QString&) override { return file_; }
    QString saveFileName(const QString&) override { return {}; }
    void showMessage(const QString& text) override { throw std::runtime_error(text.toStdString()); }
    void showError(const QString& text) override { throw std::runtime_error(text.toStdString()); }

private:
    QString file_;
};

palcut::image::Bitmap sheet()
{
    auto picture = palcut::image::Bitmap::indexed(8, PictureSide, PictureSide);
    std::vector<palcut::image::PaletteEntry> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[i] = {std::uint8_t(i), std::uint8_t(i * 3), std::uint8_t(255 - i), 0};
    picture.setPalette(palette);
    for (int y = 0; y < PictureSide; ++y)
        for (int x = 0; x < PictureSide; ++x)
            picture.scanLine(y)[x] = std::uint8_t((x / 7 + y / 5) % 256);
    return picture;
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

// The window with the picture loaded and a 2048 × 2048 frame drawn with the
// mouse, made once for every benchmark that needs it.
struct LoadedForm {
    QTemporaryDir dir;
    std::unique_ptr<OneFileDialogs> dialogs;
    std::unique_ptr<palcut::main::TMainForm> form;

    LoadedForm()
    {
        const QString file = dir.filePath("sheet.bmp");
        palcut::bmp::saveToFile(sheet(), QFile::encodeName(file).toStdString());
        dialogs = std::make_unique<OneFileDialogs>(file);
        form = std::make_unique<palcut::main::TMainForm>(*dialogs);
        form->LoadButtonClick();
        form->SourceImageMouseDown(Qt::LeftButton, {}, 1000, 1000);
        form->SourceImageMouseUp(Qt::LeftButton, {}, 1000 + FrameSide - 1, 1000 + FrameSide - 1);
    }
    bool ready() const { return form->Frame.width == FrameSide && form->ColorCount > 0; }
};

LoadedForm& loadedForm()
{
    static LoadedForm loaded;
    return loaded;
}

void BM_ArrowKeyHandler(benchmark::State& state)
{
    auto& form = *loadedForm().form;
    if (!loadedForm().ready())
        state.SkipWithError("the frame was not set up");
    bool right = true;
    for (auto _ : state) {
        form.FormKeyDown(right ? Qt::Key_Right : Qt::Key_Left, Qt::NoModifier);
        right = !right;
    }
    state.counters["colours"] = form.ColorCount;
}

// The same key-down followed by the window's repaint, as the user sees it.
void BM_ArrowKeyHandlerAndRepaint(benchmark::State& state)
{
    auto& form = *loadedForm().form;
    if (!loadedForm().ready())
        state.SkipWithError("the frame was not set up");
    form.show();
    bool right = true;
    for (auto _ : state) {
        form.FormKeyDown(right ? Qt::Key_Right : Qt::Key_Left, Qt::NoModifier);
        form.repaint();
        right = !right;
    }
    form.hide();
}

BENCHMARK(BM_RegionCopyBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrowKeyHandler)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrowKeyHandlerAndRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The window goes before the application object.
    loadedForm().form.reset();
    return 0;
}
