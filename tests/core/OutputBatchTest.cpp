#include "core/files/OutputBatch.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include "base/FileErrors.h"
#include "core/regions/RegionError.h"
#include "core/regions/RegionNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace palcut::core {
namespace {

namespace fs = std::filesystem;

// Files of any bytes, as a run that is no slice or export would write them;
// `failAt` names the file whose bytes cannot be made.
class Named : public OutputBatch::Files {
public:
    Named(std::vector<std::string> names, long long failAt = -1) : names_(std::move(names)), failAt_(failAt) {}

    long long count() const override { return static_cast<long long>(names_.size()); }
    std::string name(long long file) const override { return names_[std::size_t(file)]; }
    std::vector<std::uint8_t> bytes(long long file) const override
    {
        ++bytesAsked;
        if (file == failAt_)
            throw std::runtime_error("no bytes for " + name(file));
        const std::string text = "bytes of " + name(file);
        return {text.begin(), text.end()};
    }
    std::string dataText() const override
    {
        ++dataAsked;
        return "the list";
    }

    mutable int bytesAsked = 0;
    mutable int dataAsked = 0;

private:
    std::vector<std::string> names_;
    long long failAt_;
};

constexpr auto& textOf = support::readText;

class OutputBatchTest : public ::testing::Test {
protected:
    const support::TempDir temp_{"palcut-outputbatch"};
    const fs::path root_{temp_.root()};
};

TEST_F(OutputBatchTest, EachFileGoesIntoItsSubfolderAndTheDataFileInPlaceOnlyAfterTheLast)
{
    const fs::path out = root_ / "out";
    const std::vector<std::string> names{"a.bin", "sub/b.bin", "sub/deep/c.bin", "d.bin"};
    auto files = std::make_unique<Named>(names);
    const Named& asked = *files;
    const OutputBatch batch(std::move(files), out.string(), (out / "list.json").string());
    EXPECT_EQ(batch.existingFiles(), 0);
    EXPECT_TRUE(batch.write(false, [&](long long written, long long total) {
        EXPECT_EQ(total, 4);
        EXPECT_TRUE(fs::exists(out / names[std::size_t(written - 1)]));
        EXPECT_FALSE(fs::exists(out / "list.json")) << "after file " << written;
        return true;
    }));
    for (const std::string& name : names)
        EXPECT_EQ(textOf(out / name), "bytes of " + name);
    EXPECT_EQ(textOf(out / "list.json"), "the list");
    EXPECT_EQ(asked.bytesAsked, 4);
    EXPECT_EQ(asked.dataAsked, 1);
}

TEST_F(OutputBatchTest, FilesWhoseBytesCannotBeMadeTakeTheRunBack)
{
    const fs::path out = root_ / "out";
    fs::create_directory(out);
    std::ofstream(out / "a.bin") << "old";
    const OutputBatch batch(std::make_unique<Named>(std::vector<std::string>{"a.bin", "new/b.bin", "new/c.bin"}, 2),
                            out.string(), (out / "list.json").string());
    EXPECT_EQ(batch.existingFiles(), 1);
    EXPECT_THROW(batch.write(true), std::runtime_error);
    EXPECT_EQ(textOf(out / "a.bin"), "old");
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(out))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"a.bin"});
}

// A path that makes a folder only to leave it again still leads to the
// files there; the folder made goes with the plan.
TEST_F(OutputBatchTest, AFolderMadeOnTheWayToAnExistingOneIsNoNewFolder)
{
    const fs::path out = root_ / "out";
    fs::create_directory(out);
    std::ofstream(out / "a.bin") << "old";
    {
        const OutputBatch batch(std::make_unique<Named>(std::vector<std::string>{"a.bin", "b.bin"}),
                                (out / "new" / "..").string(), "");
        EXPECT_EQ(batch.existingFiles(), 1);
    }
    EXPECT_FALSE(fs::exists(out / "new"));
}

// The window's batches take turns at a folder as palcut-cli's do: a plan
// holds the folder from the look at its names until written, and another
// plan into it meanwhile is refused, or, told how, waits.
TEST_F(OutputBatchTest, PlansIntoOneFolderTakeTurns)
{
    const fs::path out = root_ / "out";
    const auto files = [] { return std::make_unique<Named>(std::vector<std::string>{"a.bin"}); };
    auto first = std::make_unique<OutputBatch>(files(), out.string(), "");
    try {
        const OutputBatch second(files(), out.string(), "");
        ADD_FAILURE() << "planned during another plan's turn";
    } catch (const base::EFolderCreateError& refusal) {
        EXPECT_EQ(std::string(refusal.what()) + ": " + refusal.reason(),
                  "Cannot create folder " + out.string() + ": another palcut run is writing into it");
    }

    std::atomic<bool> told = false;
    std::atomic<bool> planned = false;
    std::jthread waiting([&] {
        const OutputBatch third(files(), out.string(), "", [&](const std::string& folder) {
            EXPECT_EQ(folder, out.string());
            told = true;
        });
        planned = true;
        // Planned once the first was written: its file is there to be replaced.
        EXPECT_EQ(third.existingFiles(), 1);
    });
    while (!told)
        std::this_thread::yield();
    EXPECT_FALSE(planned);
    EXPECT_TRUE(first->write(false));
    waiting.join();
    EXPECT_TRUE(planned);
    EXPECT_EQ(textOf(out / "a.bin"), "bytes of a.bin");
}

// However the paths are spelt, and also where the folder is one the batch
// makes, a data file under the name of one of the files is refused before
// any file is written, naming both.
TEST_F(OutputBatchTest, ADataFileThatIsOneOfTheFilesIsRefusedBeforeAnyIsWritten)
{
    const fs::path out = root_ / "out";
    fs::create_directory(root_ / "elsewhere");
    fs::create_directory_symlink(out, root_ / "link");
    const struct {
        std::string data;
        std::string file;  // as the refusal names it
    } cases[] = {
        {(out / "walk/../a.bin").string(), (out / "a.bin").string()},
        {(root_ / "link/a.bin").string(), (out / "a.bin").string()},
        {(root_ / "elsewhere/../out/walk/b.bin").string(), (out / "walk/b.bin").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        const OutputBatch batch(std::make_unique<Named>(std::vector<std::string>{"a.bin", "walk/b.bin"}), out.string(),
                                c.data);
        try {
            batch.write(true);
            ADD_FAILURE() << "written";
        } catch (const RegionError& refusal) {
            EXPECT_EQ(std::string(refusal.what()),
                      "the data file " + quotedName(c.data) + " is one of the files written: " + quotedName(c.file));
        }
    }
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(fs::is_empty(root_ / "elsewhere"));
}

// Everything under the folder, by its path inside it, with what each file holds.
std::vector<std::string> contentsOf(const fs::path& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).string();
        found.push_back(entry.is_symlink() || !entry.is_regular_file() ? name : name + ": " + textOf(entry.path()));
    }
    std::sort(found.begin(), found.end());
    return found;
}

TEST_F(OutputBatchTest, FilesToRemoveGoWithTheBatchAndComeBackWithIt)
{
    const fs::path out = root_ / "out";
    fs::create_directories(out / "run");
    fs::create_directories(out / "gone");
    std::ofstream(out / "a.bin") << "old a";
    std::ofstream(out / "run" / "0.bin") << "old run 0";
    std::ofstream(out / "kept.txt") << "not listed";
    fs::create_symlink("kept.txt", out / "link.bin");
    const std::vector<std::string> before = contentsOf(out);
    // Listed: a regular file, one in a subfolder no file goes to, one the
    // batch writes again, a link, a folder, and names that hold nothing.
    const std::vector<std::string> stale{"run/0.bin", "a.bin", "b.bin", "link.bin", "gone", "none/x.bin", "new.bin"};
    const auto planned = [&](long long failAt) {
        auto batch = std::make_unique<OutputBatch>(std::make_unique<Named>(std::vector<std::string>{"new.bin"}, failAt),
                                                   out.string(), (out / "list.json").string());
        batch->removeAlso(stale);
        return batch;
    };
    EXPECT_EQ(planned(-1)->removals(), 2) << "run/0.bin and a.bin";

    // Cancelled, or failed while writing: every file removed is back, byte for byte.
    EXPECT_FALSE(planned(-1)->write(false, [](long long, long long) { return false; }));
    EXPECT_EQ(contentsOf(out), before);
    EXPECT_THROW(planned(0)->write(false), std::runtime_error);
    EXPECT_EQ(contentsOf(out), before);

    // Done: they are gone, and nothing else is.
    const std::unique_ptr<OutputBatch> done = planned(-1);
    // A file that another program put under a name meanwhile is not the one
    // looked at: it stays (the old one kept aside, so that its inode is not
    // the new file's).
    fs::rename(out / "a.bin", out / "a.old");
    std::ofstream(out / "a.bin") << "someone else's";
    EXPECT_TRUE(done->write(false));
    EXPECT_EQ(contentsOf(out), (std::vector<std::string>{"a.bin: someone else's", "a.old: old a", "gone",
                                                         "kept.txt: not listed",
                                                         "link.bin", "list.json: the list", "new.bin: bytes of new.bin",
                                                         "run"}));
}

}  // namespace
}  // namespace palcut::core
