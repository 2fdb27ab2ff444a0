// The input picture is opened once, whatever the command and its format:
// telling the format and reading the picture read the one open file.
#include "Fixtures.h"
#include "RunCli.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace palcut::cli::test {
namespace {

std::size_t countOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(Input, IsOpenedOnce)
{
    if (::access("/usr/bin/strace", X_OK) != 0)
        GTEST_SKIP() << "strace is not installed";
    TempDir dir;
    const image::Bitmap picture =
        makePicture(8, 8, distinctPalette(), [](int x, int y) { return std::uint8_t(x + y); });
    CliOptions options;
    options.wrapper = {"/usr/bin/strace", "-f", "-qq", "-e", "trace=openat,open"};
    options.environment = {"ASAN_OPTIONS=detect_leaks=0"};  // the leak checker cannot run under ptrace
    for (const std::string& in :
         {writePicture(dir.path("sheet.bmp"), picture), writePngPicture(dir.path("sheet.png"), picture)}) {
        const std::vector<std::vector<std::string>> commands{
            {"info", in},
            {"cut", in, "1", "1", "4", "4", "-o", dir.path("out.bmp"), "--force"},
            {"slice", in, "--tile", "4x4", "-o", dir.path("tiles"), "--force"},
        };
        for (const auto& args : commands) {
            SCOPED_TRACE(args[0] + " " + in);
            const CliResult r = runCli(args, options);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(countOf(r.err, "\"" + in + "\""), 1u) << r.err;
        }
    }
}

}  // namespace
}  // namespace palcut::cli::test
