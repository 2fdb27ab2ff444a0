// Reading an open file: by offset, and as a stream that starts at the first
// byte whatever was read by offset before. Which files are opened at all is
// tested through the readers (tests/bmp, tests/core).
#include "fs/InputFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace palcut::fs {
namespace {

TEST(InputFile, ReadsByOffsetAndAsAStreamFromTheFirstByte)
{
    const std::string name = ::testing::TempDir() + "palcut-input-" + std::to_string(::getpid());
    std::ofstream(name) << "0123456789";
    InputFile file = InputFile::open(name);
    std::filesystem::remove(name);  // an open file is read to the end all the same
    EXPECT_EQ(file.name(), name);
    EXPECT_EQ(file.size(), 10u);

    char head[4] = {};
    EXPECT_EQ(file.readAt(0, reinterpret_cast<std::uint8_t*>(head), 4), 4u);
    EXPECT_EQ(std::string(head, 4), "0123");
    char tail[4] = {};
    EXPECT_EQ(file.readAt(8, reinterpret_cast<std::uint8_t*>(tail), 4), 2u);
    EXPECT_EQ(std::string(tail, 2), "89");

    InputFile moved(std::move(file));
    char all[16] = {};
    EXPECT_EQ(std::fread(all, 1, sizeof all, moved.stream()), 10u);
    EXPECT_EQ(std::string(all, 10), "0123456789");
}

}  // namespace
}  // namespace palcut::fs
