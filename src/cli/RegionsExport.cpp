#include "RegionsExport.h"

#include "BatchRun.h"
#include "Printable.h"
#include "base/Counted.h"
#include "core/files/DataSheet.h"

#include <iostream>

namespace palcut::cli {

core::RegionExport planRegionsExport(const core::LoadedPicture& loaded, const std::string& input,
                                     std::vector<core::NamedRegion> regions, const ExportArgs& args,
                                     const core::SpriteSet* set, std::function<std::vector<std::string>()> staleFiles)
{
    const image::Bitmap& picture = loaded.picture;
    std::string dataFile = args.dataFile;
    if (dataFile.empty() && !args.directory.empty())
        dataFile = core::defaultDataFile(args.directory, input);
    core::DataSheet sheet = core::dataSheetOf(input, picture.width(), picture.height());
    if (!dataFile.empty())
        sheet.image = core::imageNameFor(dataFile, input);
    core::RegionExportRequest request{.regions = std::move(regions),
                                      .choice = args.choice,
                                      .folder = args.directory,
                                      .format = args.format.value_or(loaded.format),
                                      .maxRegions = args.maxTiles,
                                      .dataFile = dataFile,
                                      .sheet = sheet,
                                      .whenBusy = waitForOtherRuns()};
    if (set != nullptr) {
        request.regions = set->regions();
        request.plans = set->outputPlans(args.choice);
        request.dataText = [set](std::span<const core::DataFrame> frames, const core::DataSheet& described) {
            return set->dataText(frames, described);
        };
    }
    request.staleFiles = std::move(staleFiles);
    return core::RegionExport(picture, std::move(request));
}

int writeRegionsExport(const core::RegionExport& planned, const ExportArgs& args, const std::string& input,
                       const std::string& found)
{
    if (const int interrupted = runBatch(planned.batch(), {"export", "region", args.force, {input}}))
        return interrupted;
    std::cout << found << "written: " << base::counted(static_cast<long long>(planned.frames().size()), "file")
              << " to " << printable(args.directory) << " and the data file " << printable(planned.dataFile()) << "\n";
    if (const long long removed = planned.batch().removals(); removed > 0)
        std::cout << "removed: " << base::counted(removed, "file") << " that the data file replaced listed\n";
    return 0;
}

}  // namespace palcut::cli
