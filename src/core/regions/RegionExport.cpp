#include "core/regions/RegionExport.h"

#include "core/cut/InParts.h"
#include "core/cut/IndexedCut.h"
#include "core/regions/RegionNames.h"

#include <memory>
#include <utility>

namespace palcut::core {

namespace {

// Regions are planned in parts at once (overParts) of at least this many.
constexpr std::size_t RegionsInPart = 4096;

}  // namespace

// The regions' files as the batch asks for them.
class RegionExport::Regions : public OutputBatch::Files {
public:
    // From the picture or the part of it that the regions cover; the
    // request's regions are named by their files (nameFiles).
    Regions(const image::Bitmap& picture, RegionExportRequest& request);

    long long count() const override { return static_cast<long long>(frames_.size()); }
    std::string name(long long file) const override { return frames_[std::size_t(file)].fileName; }
    std::vector<std::uint8_t> bytes(long long file) const override;
    std::string dataText() const override
    {
        return dataText_ ? dataText_(frames_, sheet_) : dataFileText(frames_, sheet_);
    }

    const std::vector<DataFrame>& frames() const { return frames_; }
    const DataSheet& sheet() const { return sheet_; }

private:
    IndexedCut cutter_;
    std::vector<OutputPlan> plans_;  // each without its source indices, which frames_ holds
    std::vector<DataFrame> frames_;
    DataSheet sheet_;
    std::function<std::string(std::span<const DataFrame>, const DataSheet&)> dataText_;
};

RegionExport::Regions::Regions(const image::Bitmap& picture, RegionExportRequest& request)
    : cutter_(picture), sheet_(request.sheet), dataText_(std::move(request.dataText))
{
    std::vector<NamedRegion>& regions = request.regions;
    checkRegionCount(regions.size(), request.maxRegions);
    checkChoice(request.choice);
    nameFiles(regions, extensionOf(request.format), request.folder);
    std::vector<Rect> rects(regions.size());
    for (std::size_t i = 0; i < regions.size(); ++i)
        rects[i] = regions[i].rect;
    // The regions' rows are read once for all of them, unless a set planned them.
    const std::vector<IndexPresence> indices =
        request.plans.empty() ? cutter_.indicesOf(rects) : std::vector<IndexPresence>{};
    plans_.resize(regions.size());
    frames_.resize(regions.size());
    overParts(regions.size(), RegionsInPart, [&](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i) {
            OutputPlan plan;
            try {
                plan = request.plans.empty()
                           ? planOutput(cutter_.analyse(rects[i], indices[i]), cutter_.firstEntries(), request.choice)
                           : std::move(request.plans[i]);
            } catch (const OutputError& failure) {
                throw OutputError(regions[i].name + ": " + failure.what());
            }
            // The written palette is kept once, in the frame the data file lists.
            frames_[i] = {.fileName = std::move(regions[i].name),
                          .rect = rects[i],
                          .palette = std::move(plan.sourceIndex),
                          .anchor = regions[i].pivot,
                          .duration = regions[i].duration};
            plans_[i] = std::move(plan);
        }
    });
}

std::vector<std::uint8_t> RegionExport::Regions::bytes(long long file) const
{
    const DataFrame& frame = frames_[std::size_t(file)];
    OutputPlan plan = plans_[std::size_t(file)];
    plan.sourceIndex = *frame.palette;
    return encodePicture(cutter_.cut(frame.rect, plan), formatForName(frame.fileName));
}

RegionExport::RegionExport(const image::Bitmap& picture, RegionExportRequest request)
    : batch_(planned(picture, request))
{
    if (request.staleFiles)
        if (const std::vector<std::string> stale = request.staleFiles(); !stale.empty())
            batch_.removeAlso(stale);
}

OutputBatch RegionExport::planned(const image::Bitmap& picture, RegionExportRequest& request)
{
    auto regions = std::make_unique<const Regions>(picture, request);
    return OutputBatch(std::move(regions), std::move(request.folder), std::move(request.dataFile), request.whenBusy);
}

const std::vector<DataFrame>& RegionExport::frames() const
{
    return static_cast<const Regions&>(batch_.files()).frames();
}

const DataSheet& RegionExport::sheet() const
{
    return static_cast<const Regions&>(batch_.files()).sheet();
}

}  // namespace palcut::core
