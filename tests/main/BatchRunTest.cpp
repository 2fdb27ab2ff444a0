#include "FakeDialogs.h"

#include "main/commands/BatchRun.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace palcut::main {
namespace {

// A batch that ends as told, having left what it is told to have left.
class EndingBatch final : public PlannedBatch {
public:
    enum class End { Written, Cancelled, Failed };
    EndingBatch(End end, std::vector<fs::FileBatch::SetAside> left) : end_(end), left_(std::move(left)) {}
    long long existingFiles() const override { return 0; }
    std::string firstExisting() const override { return {}; }
    bool write(bool, const Progress&) override
    {
        if (end_ == End::Failed)
            throw std::runtime_error("No space left on device");
        return end_ == End::Written;
    }
    std::vector<fs::FileBatch::SetAside> setAside() const override { return left_; }

private:
    End end_;
    std::vector<fs::FileBatch::SetAside> left_;
};

const std::vector<fs::FileBatch::SetAside> Left = {{"out/a.bmp", "out/.palcut-a.tmp"}};

// A run taken back that could not put a replaced file back says where the
// file waits, however the run ended; a run that leaves nothing says nothing.
TEST(BatchRun, AReplacedFileThatCouldNotBePutBackIsNamedWithWhereItWaits)
{
    {
        FakeDialogs dialogs;
        EndingBatch batch(EndingBatch::End::Cancelled, Left);
        EXPECT_EQ(runBatch(dialogs, batch, "Saving", 1), BatchOutcome::Cancelled);
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].contains("rename them back"));
        EXPECT_EQ(dialogs.messageDetails[0], "out/a.bmp: the file replaced there waits as out/.palcut-a.tmp");
    }
    {
        FakeDialogs dialogs;
        EndingBatch batch(EndingBatch::End::Failed, Left);
        EXPECT_THROW(runBatch(dialogs, batch, "Saving", 1), std::runtime_error);
        EXPECT_EQ(dialogs.messages.size(), 1);
    }
    for (const EndingBatch::End end : {EndingBatch::End::Written, EndingBatch::End::Cancelled}) {
        FakeDialogs dialogs;
        EndingBatch batch(end, {});
        (void)runBatch(dialogs, batch, "Saving", 1);
        EXPECT_TRUE(dialogs.messages.isEmpty());
    }
}

}  // namespace
}  // namespace palcut::main
