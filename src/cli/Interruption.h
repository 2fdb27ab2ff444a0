#pragma once

#include <string_view>

namespace palcut::cli {

// SIGINT, SIGTERM and SIGHUP end palcut-cli with the status 128 + the
// signal's number and leave nothing of the run behind.
//
// Most of the time the handler does that itself: it removes the image
// library's named temporaries (unnamed ones vanish with the process) and
// the folders a batch made while planning, and exits. While tiles are being written (a DeferredInterruption is alive),
// what to undo is known only to the main thread, and a temporary name may
// hold a replaced file that must go back: the handler then records the
// signal, and the writer asks interruption() after each tile, takes back
// what it did and ends the run.
void installInterruptionHandlers();

class DeferredInterruption {
public:
    DeferredInterruption();
    DeferredInterruption(const DeferredInterruption&) = delete;
    DeferredInterruption& operator=(const DeferredInterruption&) = delete;
    // The handler acts on its own again; a signal recorded meanwhile stays
    // in interruption().
    ~DeferredInterruption();
};

// The signal recorded while deferred, or 0.
int interruption();

// For tests only: when the environment variable PALCUT_CLI_PAUSE_AT equals
// `point`, the process stops itself (SIGSTOP) there, so that a test can
// signal it at a point it knows, or let it go on (SIGCONT). Points:
// "written" (cut, tiles --rebuild and sprites --update: the output is
// written but not yet in place), "planned" (every batch: it is planned),
// and after N files of a batch (`count` is N): "tile N" (slice), "region N"
// (sprites -o and cut --regions), "file N" (tiles) and "atlas N" (pack).
void pauseForTest(std::string_view point, long long count = -1);

}  // namespace palcut::cli
