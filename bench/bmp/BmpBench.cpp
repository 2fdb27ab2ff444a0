// Reading and writing large 8-bit pictures. Reading is measured against the
// cost of just getting the same file's bytes into fresh memory with read(), in
// the same run, so the ratio of the two holds on a noisy machine.

#include "bmp/BmpFile.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using palcut::image::Bitmap;

Bitmap patterned(int width, int height) {
    Bitmap bitmap = Bitmap::indexed(8, width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.scanLine(y);
        for (int x = 0; x < width; ++x) {
            row[x] = static_cast<std::uint8_t>(x * 7 + y * 13);
        }
    }
    return bitmap;
}

// A scratch folder holding the 8192 x 8192 file, made once and removed at exit.
struct Files {
    Files() : folder(fs::temp_directory_path() / ("palcut-bmp-bench-" + std::to_string(::getpid()))) {
        fs::create_directories(folder);
        palcut::bmp::saveToFile(patterned(8192, 8192), big());
    }
    ~Files() { fs::remove_all(folder); }

    std::string big() const { return (folder / "big.bmp").string(); }
    std::string written() const { return (folder / "written.bmp").string(); }

    fs::path folder;
};

const Files& files() {
    static const Files instance;
    return instance;
}

void BM_LoadFromFile8192(benchmark::State& state) {
    const std::string path = files().big();
    for (auto _ : state) {
        Bitmap bitmap = palcut::bmp::loadFromFile(path);
        benchmark::DoNotOptimize(bitmap.scanLine(0));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}

// The baseline: open, size, fresh memory, read() until the end, close.
void BM_PlainRead8192(benchmark::State& state) {
    const std::string path = files().big();
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        ::fstat(fd, &info);
        const auto size = static_cast<std::size_t>(info.st_size);
        std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[size]);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t got = ::read(fd, bytes.get() + done, size - done);
            if (got <= 0) {
                state.SkipWithError("read failed");
                break;
            }
            done += static_cast<std::size_t>(got);
        }
        ::close(fd);
        benchmark::DoNotOptimize(bytes.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}

void BM_SaveToFile4096(benchmark::State& state) {
    const Bitmap bitmap = patterned(4096, 4096);
    const std::string path = files().written();
    for (auto _ : state) {
        palcut::bmp::saveToFile(bitmap, path);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}

BENCHMARK(BM_PlainRead8192)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadFromFile8192)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveToFile4096)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
