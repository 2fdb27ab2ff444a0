#include "InfoCommand.h"

#include "Picture.h"
#include "bmp/BmpFile.h"
#include "core/IndexedCut.h"

#include <iostream>

namespace palcut::cli {

int runInfo(const InfoArgs& args)
{
    const image::Bitmap picture = bmp::loadFromFile(args.input);
    std::cout << "size: " << picture.width() << " x " << picture.height() << "\n"
              << "pixel format: " << describeFormat(picture.pixelFormat()) << "\n"
              << std::flush;
    requireEightBit(picture, args.input);

    const core::UsedColors colours =
        core::IndexedCut(picture).analyse({0, 0, picture.width(), picture.height()});
    std::cout << "palette entries used: " << colours.colorCount << "\n"
              << "bit depth: " << colours.bitDepth << "\n";
    return 0;
}

}  // namespace palcut::cli
