#pragma once

#include "core/files/OutputBatch.h"

#include <string>
#include <vector>

namespace palcut::cli {

// How a command runs a batch of files (core::OutputBatch): slice, sprites -o
// and cut --regions.
struct BatchRun {
    const char* label;  // of the progress line: "slice", "export"
    const char* pausePoint;  // where a test may stop the run after each file (pauseForTest): "tile", "region"
    bool force;  // --force: existing files are replaced
    // The files the run reads: refused as outputs (core::RunInputs).
    std::vector<std::string> inputs{};
};

// What a command planning a batch does while another run, of this program
// or of the window, writes into the same folder: it says so on stderr
// ("waiting for another palcut run writing into DIR") and waits for its
// turn, however long that run takes; a signal meanwhile ends it at once,
// as nothing of it is written yet.
core::OutputBatch::WhenBusy waitForOtherRuns();

// Writes the batch: existing files are refused unless run.force (the
// refusal names the first and counts the others), as is an output that is
// one of run.inputs, the progress is shown on
// stderr, and a signal is answered between files by taking back what the
// run did. A file it replaced that it could not put back, as something
// else wrote its name meanwhile, is named on stderr with where it waits.
// Returns 0 once every file is written, 128 + the signal's number when one
// stopped the run.
int runBatch(const core::OutputBatch& batch, const BatchRun& run);

}  // namespace palcut::cli
