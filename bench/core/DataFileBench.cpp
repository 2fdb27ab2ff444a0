// Reading the data file of a slice of 4096 x 4096 into 16 x 16 tiles
// (65,536 frames, as slice --data writes it) against the least any reader
// must do: simdjson's own parse of the whole text into its document, once
// with a parser made for it (as a program reading one file does) and once
// with a parser kept from the iteration before (its fastest, with its memory
// already taken). All three are timed in every iteration, one right after
// the other; the ratios are the counters "ratio" (against the kept parser)
// and "ratio_fresh". The reading is timed alone (as the window loads
// regions) and with a sprite set's extras (as cut --regions reads them: the
// palettes, and the members palcut does not own).

#include "DataFiles.h"

#include "core/files/DataFileExtras.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <chrono>
#include <string>

namespace {

using namespace palcut;

double secondsOf(const auto& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ReadDataFile(benchmark::State& state)
{
    const bench::SheetKind kind{int(state.range(0))};
    const bool withExtras = state.range(1) != 0;
    // With the room past its end that readDataFileText leaves.
    std::string text = bench::sliceDataFile(kind);
    text.reserve(text.size() + simdjson::SIMDJSON_PADDING);
    const core::DataFileLimits limits = bench::sliceDataFileLimits();
    simdjson::dom::parser kept;
    std::size_t regions = 0;
    double keptSeconds = 0;
    double freshSeconds = 0;
    double readSeconds = 0;
    for (auto _ : state) {
        keptSeconds += secondsOf([&] {
            if (kept.parse(text).error())
                state.SkipWithError("simdjson refused the text");
        });
        freshSeconds += secondsOf([&] {
            simdjson::dom::parser parser;
            if (parser.parse(text).error())
                state.SkipWithError("simdjson refused the text");
        });
        const double seconds = secondsOf([&] {
            if (withExtras) {
                core::DataFileExtras extras;
                regions = core::readDataFile(text, limits, extras).size();
            } else {
                regions = core::readDataFile(text, limits).size();
            }
        });
        readSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    state.SetLabel(kind.name() + ", " + std::to_string(text.size() >> 10) + " KiB" + (withExtras ? ", extras" : ""));
    state.counters["regions"] = double(regions);
    state.counters["simdjson_kept_ms"] = 1e3 * keptSeconds / double(state.iterations());
    state.counters["simdjson_fresh_ms"] = 1e3 * freshSeconds / double(state.iterations());
    state.counters["ratio"] = readSeconds / keptSeconds;
    state.counters["ratio_fresh"] = readSeconds / freshSeconds;
}
BENCHMARK(BM_ReadDataFile)
    ->ArgsProduct({{16, 64, 0}, {0, 1}})
    ->ArgNames({"colours", "extras"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
