/*
 * Runs the info command on a tall generated picture and compares its whole output, with the
 * expected entry count confirmed by the reference analysis first.
 */
#include "Fixtures.h"
#include "RunCli.h"

#include "core/ReferenceCut.h"

#include <gtest/gtest.h>

#include <string>

namespace palcut::cli::test {
namespace {

TEST(Info, CountsTheEntriesTheWholePictureUses)
{
    // Index 77 only at the last pixel, index 120 a repeat of 12's colour.
    core::PaletteTable palette = distinctPalette();
    palette[120] = palette[12];
    const image::Bitmap picture = makePicture(300, 5000, palette, [](int x, int y) {
        if (y == 4999 && x == 299)
            return std::uint8_t(77);
        // Even columns give 0, 10 or 20 by row and odd ones 120, so 77 is found only by reading to
        // the end.
        return std::uint8_t(x % 2 == 0 ? (y % 3) * 10 : 120);
    });
    const int expected = reference::analyse(picture, {0, 0, 300, 5000}).count;
    ASSERT_EQ(expected, 5);  // 0, 10, 20, 12 (for 120) and 77

    TempDir dir;
    const CliResult r = runCli({"info", writePicture(dir.path("tall.bmp"), picture)});
    ASSERT_EQ(r.status, 0) << r.err;
    // Five entries need 3 bits, as 2 bits hold only four.
    EXPECT_EQ(r.out,
              "format: BMP\n"
              "size: 300 x 5000\n"
              "pixel format: 8-bit palettised\n"
              "palette entries used: 5\n"
              "bit depth: 3\n");
}

}  // namespace
}  // namespace palcut::cli::test
