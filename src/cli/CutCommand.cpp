#include "CutCommand.h"

#include "core/OutputPlan.h"
#include "OutputFiles.h"
#include "Picture.h"
#include "bmp/BmpFile.h"
#include "core/IndexedCut.h"

#include <iostream>

namespace palcut::cli {

int runCut(const CutArgs& args)
{
    // Checked first: a refusal should not wait for a large picture to be read.
    if (!args.force && outputExists(args.output))
        throw existingOutputs(args.output, 1);
    const image::Bitmap picture = loadEightBitPicture(args.input);
    const core::IndexedCut cutter(picture);
    const core::UsedColors colours = cutter.analyse(args.frame);
    const core::OutputPlan plan = core::planOutput(colours, cutter.firstEntries(), args.choice);
    bmp::saveToFile(core::render(cutter, args.frame, plan), args.output);

    std::cout << "colours: " << colours.colorCount << "\n"
              << "bit depth: " << colours.bitDepth << "\n"
              << "written: " << args.output << ", " << core::bitsPerPixelText(plan.bitsPerPixel) << "\n";
    if (args.map) {
        std::cout << "map (source index -> written index):\n";
        for (std::size_t k = 0; k < plan.sourceIndex.size(); ++k)
            std::cout << "  " << plan.sourceIndex[k] << " -> " << k << "\n";
    }
    return 0;
}

}  // namespace palcut::cli
