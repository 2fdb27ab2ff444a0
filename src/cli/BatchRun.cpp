#include "BatchRun.h"

#include "Interruption.h"
#include "OutputFiles.h"
#include "Printable.h"
#include "Progress.h"

#include <cstddef>
#include <iostream>

namespace palcut::cli {

namespace {

void warnOfSetAside(const core::OutputBatch& batch)
{
    for (const fs::FileBatch::SetAside& file : batch.setAside())
        std::cerr << "palcut-cli: warning: " + printable(file.name) +
                " was written by another program meanwhile; the file this run replaced there waits as " +
                printable(file.temporary) + ": rename it back to keep it\n";
}

}  // namespace

core::OutputBatch::WhenBusy waitForOtherRuns()
{
    return [](const std::string& folder) {
        // One write, so that the line arrives whole.
        std::cerr << "palcut-cli: waiting for another palcut run writing into " + printable(folder) + "\n";
    };
}

int runBatch(const core::OutputBatch& batch, const BatchRun& run)
{
    pauseForTest("planned");
    if (batch.existingFiles() > 0 && !run.force)
        throw existingOutputs(batch.firstExisting(), std::size_t(batch.existingFiles()));
    bool finished = false;
    try {
        Progress progress(run.label, batch.files().count());
        // A signal now is answered between files, by taking back what the run did.
        const DeferredInterruption deferred;
        finished = batch.write(
            run.force,
            [&progress, &run](long long written, long long) {
                progress.advance();
                pauseForTest(run.pausePoint, written);
                return interruption() == 0;
            },
            core::RunInputs(run.inputs));
    } catch (...) {
        warnOfSetAside(batch);
        throw;
    }
    warnOfSetAside(batch);
    // A signal after the last file finds the run done, every file in place.
    return finished ? 0 : 128 + interruption();
}

}  // namespace palcut::cli
