// Loading an 8192 x 8192 palette PNG, measured against libspng decoding the
// same file into a buffer of its own in the same run, so that the ratio of
// the two holds on a noisy machine. Two files: a sprite sheet of 48 colours
// (flat shapes with outlines and some dithering, as drawn sheets are) and
// random indices over all 256 entries.

#include "image/LargeBlock.h"
#include "png/PngFile.h"

#include <benchmark/benchmark.h>
#include <spng.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using palcut::image::Bitmap;

constexpr int kSide = 8192;

Bitmap sheet()
{
    Bitmap bitmap = Bitmap::indexed(8, kSide, kSide);
    std::mt19937 random(11);
    constexpr int kTile = 64;
    for (int top = 0; top < kSide; top += kTile) {
        for (int left = 0; left < kSide; left += kTile) {
            // One sprite a tile: a body of one colour and its shade, an outline, on entry 0.
            const int body = 2 + static_cast<int>(random() % 46);
            const int radius = 12 + static_cast<int>(random() % 18);
            for (int y = 0; y < kTile; ++y) {
                std::uint8_t* row = bitmap.scanLine(top + y) + left;
                for (int x = 0; x < kTile; ++x) {
                    const int dx = x - kTile / 2;
                    const int dy = y - kTile / 2;
                    const int d = dx * dx + dy * dy;
                    std::uint8_t index = 0;
                    if (d <= (radius - 2) * (radius - 2)) {
                        index = static_cast<std::uint8_t>(dy > 0 && (x + y) % 2 == 0 ? body + 1 : body);
                    } else if (d <= radius * radius) {
                        index = 1;
                    }
                    row[x] = index;
                }
            }
        }
    }
    std::vector<palcut::image::PaletteEntry> colors;
    for (int i = 0; i < 48; ++i) {
        colors.push_back({static_cast<std::uint8_t>(i * 5), static_cast<std::uint8_t>(255 - i * 5),
                          static_cast<std::uint8_t>(i * 37), 0});
    }
    bitmap.setPalette(colors);
    bitmap.setAlpha({0});
    return bitmap;
}

Bitmap noise()
{
    Bitmap bitmap = Bitmap::indexed(8, kSide, kSide);
    std::mt19937 random(5);
    for (int y = 0; y < kSide; ++y) {
        std::uint8_t* row = bitmap.scanLine(y);
        for (int x = 0; x < kSide; x += 4) {
            const auto bits = static_cast<std::uint32_t>(random());
            std::memcpy(row + x, &bits, 4);
        }
    }
    return bitmap;
}

// A scratch folder holding both files, made once and removed at exit.
struct Files {
    Files() : folder(fs::temp_directory_path() / ("palcut-png-bench-" + std::to_string(::getpid())))
    {
        fs::create_directories(folder);
        palcut::png::saveToFile(sheet(), path(0));
        palcut::png::saveToFile(noise(), path(1));
    }
    ~Files() { fs::remove_all(folder); }

    std::string path(std::int64_t which) const { return (folder / (which == 0 ? "sheet.png" : "noise.png")).string(); }

    fs::path folder;
};

const Files& files()
{
    static const Files instance;
    return instance;
}

void label(benchmark::State& state)
{
    state.SetLabel(state.range(0) == 0 ? "48-colour sheet" : "random 256");
    state.counters["file_MB"] = static_cast<double>(fs::file_size(files().path(state.range(0)))) / 1e6;
}

void BM_PalcutLoad(benchmark::State& state)
{
    const std::string path = files().path(state.range(0));
    for (auto _ : state) {
        Bitmap bitmap = palcut::png::loadFromFile(path);
        benchmark::DoNotOptimize(bitmap.scanLine(kSide - 1));
    }
    label(state);
}

// The baseline: libspng's own whole-image decode of the file, in the file's
// own format (one index a byte), into fresh memory, checking what palcut
// checks (the chunks' checksums, not the zlib stream's own), and reading the
// file in blocks of 64 KiB as palcut does (stdio's own are 4 KiB).
// `sameMemory` takes that memory the way a picture's pixel store is taken;
// otherwise it is plain new[].
void spngDecode(benchmark::State& state, bool sameMemory)
{
    const std::string path = files().path(state.range(0));
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        std::setvbuf(file, nullptr, _IOFBF, std::size_t{64} << 10);
        spng_ctx* context = spng_ctx_new(SPNG_CTX_IGNORE_ADLER32);
        spng_set_png_file(context, file);
        std::size_t size = 0;
        spng_decoded_image_size(context, SPNG_FMT_PNG, &size);
        std::unique_ptr<std::uint8_t[]> plain;
        palcut::image::LargeBlock block;
        std::uint8_t* out = nullptr;
        if (sameMemory) {
            block = palcut::image::allocateLargeBlock(size, palcut::image::FirstTouch::OnUse);
            out = block.get();
        } else {
            plain.reset(new std::uint8_t[size]);
            out = plain.get();
        }
        if (spng_decode_image(context, out, size, SPNG_FMT_PNG, 0) != 0) {
            state.SkipWithError("libspng could not decode the file");
        }
        benchmark::DoNotOptimize(out[size - 1]);
        spng_ctx_free(context);
        std::fclose(file);
    }
    label(state);
}

void BM_SpngDecodeSameMemory(benchmark::State& state)
{
    spngDecode(state, true);
}
void BM_SpngDecodePlainNew(benchmark::State& state)
{
    spngDecode(state, false);
}

}  // namespace

BENCHMARK(BM_PalcutLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SpngDecodeSameMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SpngDecodePlainNew)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);
