// Opening a file to read: only a regular file is opened, and what reads it by
// offset and what reads it as a stream see the same bytes from the start.
#include "fs/InputFile.h"
#include "image/FileErrors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace palcut::fs {
namespace {

class InputFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/palcut-input-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::filesystem::path root_;
};

TEST_F(InputFileTest, OnlyARegularFileIsOpened)
{
    const std::string fifo = (root_ / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const struct {
        std::string name;
        std::string reason;
    } cases[] = {
        {(root_ / "missing").string(), "No such file or directory"},
        {root_.string(), "it is a folder"},
        {fifo, "it is a FIFO"},
        {"/dev/null", "it is a character device"},
    };
    for (const auto& c : cases) {
        try {
            InputFile::open(c.name);
            ADD_FAILURE() << c.name << " was opened";
        } catch (const image::EFOpenError& e) {
            EXPECT_EQ(e.what(), "Cannot open file " + c.name);
            EXPECT_EQ(e.reason(), c.reason);
        }
    }
}

TEST_F(InputFileTest, ReadsByOffsetAndAsAStreamFromTheFirstByte)
{
    const std::string name = (root_ / "bytes").string();
    std::ofstream(name) << "0123456789";
    InputFile file = InputFile::open(name);
    EXPECT_EQ(file.name(), name);
    EXPECT_EQ(file.size(), 10u);

    char head[4] = {};
    EXPECT_EQ(file.readAt(0, reinterpret_cast<std::uint8_t*>(head), 4), 4u);
    EXPECT_EQ(std::string(head, 4), "0123");
    char tail[4] = {};
    EXPECT_EQ(file.readAt(8, reinterpret_cast<std::uint8_t*>(tail), 4), 2u);
    EXPECT_EQ(std::string(tail, 2), "89");

    // Moved, the file stays open; read by offset before, the stream starts at the beginning.
    InputFile moved(std::move(file));
    char all[16] = {};
    EXPECT_EQ(std::fread(all, 1, sizeof all, moved.stream()), 10u);
    EXPECT_EQ(std::string(all, 10), "0123456789");
}

}  // namespace
}  // namespace palcut::fs
