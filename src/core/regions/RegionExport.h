#pragma once

#include "core/Limits.h"
#include "core/cut/OutputPlan.h"
#include "core/files/DataFile.h"
#include "core/files/DataSheet.h"
#include "core/files/OutputBatch.h"
#include "core/files/PictureFile.h"
#include "core/regions/RegionList.h"
#include "image/Bitmap.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace palcut::core {

// What regions are cut from and where each goes.
struct RegionExportRequest {
    std::vector<NamedRegion> regions{};  // each written to the file fileNamesOf names
    OutputChoice choice{};
    std::string folder{};
    PictureFormat format = PictureFormat::Bmp;  // for names without a picture file's extension
    long long maxRegions = DefaultMaxTiles;
    // Where the data file goes; none is written when empty.
    std::string dataFile{};
    DataSheet sheet{};  // as the data file describes it
    // While another run writes into the folder (see OutputBatch).
    OutputBatch::WhenBusy whenBusy{};
    // Each region's output plan, in order, in place of its own (planOutput):
    // the palettes of a sprite set. Empty: each region's own.
    std::vector<OutputPlan> plans{};
    // The data file's text of the frames, in place of dataFileText: a sprite set's.
    std::function<std::string(std::span<const DataFrame>, const DataSheet&)> dataText{};
    // Files in the folder that the batch removes (OutputBatch::removeAlso),
    // asked for once the batch has its turn at the folder: what they are
    // may depend on a file there, such as the data file being replaced,
    // which another run may change until then.
    std::function<std::vector<std::string>()> staleFiles{};
};

// The regions' files and their data file: each region cut as slice cuts a
// tile (planOutput and IndexedCut::cut), in the format its file name asks
// for; the data file lists them in the regions' order with the sheet index
// behind each entry of each file's palette, and each region's pivot
// ("anchor") and duration where it has them. The names, that each region fits
// the chosen depth, and which names are taken are decided before the first
// file is written; the files, in the subfolders that names with a '/' ask
// for, and the data file are then written as one OutputBatch, whole or
// nothing.
class RegionExport {
public:
    // Throws TooManyRegions (a RegionError) for more regions than
    // request.maxRegions, RegionError for names fileNamesOf refuses,
    // OutputError when the output choices exclude each other or a region's
    // colours do not fit the chosen depth (naming its file), and as
    // OutputBatch's planning does. The picture is kept by reference.
    RegionExport(const image::Bitmap& picture, RegionExportRequest request);

    const std::vector<DataFrame>& frames() const;
    // The data file's text, the sheet as it describes it, and where it goes
    // (empty: nowhere).
    std::string dataText() const { return batch_.files().dataText(); }
    const DataSheet& sheet() const;
    const std::string& dataFile() const { return batch_.dataFile(); }

    // The files (the data file among them) that exist already, and the path
    // of the first of them.
    long long existingFiles() const { return batch_.existingFiles(); }
    const std::string& firstExisting() const { return batch_.firstExisting(); }

    const OutputBatch& batch() const { return batch_; }

    // Called after each file with the number written so far (the last call
    // once all are on disk, before the data file is put in place); returning
    // false cancels the run.
    using Progress = OutputBatch::Progress;

    // Writes the files and the data file (OutputBatch::write); existing ones
    // are replaced only when `replace` is set. Returns false when cancelled.
    // Either way but done, the folders are left as the run found them.
    bool write(bool replace, const Progress& progress = {}) { return batch_.write(replace, progress); }

private:
    class Regions;
    // Moves out of `request` all but its staleFiles.
    static OutputBatch planned(const image::Bitmap& picture, RegionExportRequest& request);

    OutputBatch batch_;
};

}  // namespace palcut::core
