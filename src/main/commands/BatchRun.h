#pragma once

#include "core/files/OutputBatch.h"
#include "main/dialogs/Dialogs.h"

#include <QString>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace palcut::main {

// A batch of files planned to be written whole or not at all, by the calls a
// run makes of it: core::SliceJob's and core::RegionExport's.
class PlannedBatch {
public:
    // Called after each file with the number written so far; false cancels.
    using Progress = std::function<bool(long long written, long long total)>;

    virtual ~PlannedBatch() = default;
    // The files that exist already, and the path of the first of them.
    virtual long long existingFiles() const = 0;
    virtual std::string firstExisting() const = 0;
    // False when cancelled; throws on failure. Either way what the batch
    // promises of its folder holds.
    virtual bool write(bool replace, const Progress& progress) = 0;
    // The files a run that was taken back had replaced and could not put
    // back, another program having written under their names meanwhile.
    virtual std::vector<fs::FileBatch::SetAside> setAside() const = 0;
};

// A job with those calls, as a planned batch.
template <class Job>
class PlannedJob final : public PlannedBatch {
public:
    explicit PlannedJob(Job& job) : job_(job) {}
    long long existingFiles() const override { return job_.existingFiles(); }
    std::string firstExisting() const override { return job_.firstExisting(); }
    bool write(bool replace, const Progress& progress) override { return job_.write(replace, progress); }
    std::vector<fs::FileBatch::SetAside> setAside() const override
    {
        if constexpr (std::is_same_v<std::remove_const_t<Job>, core::OutputBatch>)
            return job_.setAside();
        else
            return job_.batch().setAside();
    }

private:
    Job& job_;
};

enum class BatchOutcome {
    Declined,  // the user would not have files replaced: nothing was written
    Cancelled,  // during the write, which took back what it did
    Written,
};

// Runs a batch as the window runs every one ("Save Tiles", "Export
// Regions"): asks before it replaces any file, then writes it with its
// progress shown over `steps` steps, described by `text`, and a Cancel
// button. Failures throw, from the batch. A run taken back that could not
// put a replaced file back says where it waits.
BatchOutcome runBatch(Dialogs& dialogs, PlannedBatch& batch, const QString& text, long long steps);

}  // namespace palcut::main
