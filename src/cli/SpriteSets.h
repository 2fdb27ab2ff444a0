#pragma once

#include "Options.h"
#include "core/files/DataFile.h"
#include "core/files/DataFileExtras.h"
#include "core/files/RunInputs.h"
#include "core/sets/SpriteSet.h"
#include "image/Bitmap.h"

#include <string>
#include <vector>

namespace palcut::cli {

// The regions of a data file and what it holds beyond them.
struct SetRegions {
    std::vector<core::NamedRegion> regions;
    core::DataFileExtras extras;
};

// Reads the data file `file` with its extras (readDataFile); its faults
// are named after the file (ShownFailure), too many regions with the
// --max-tiles that allows them.
SetRegions readSetRegions(const std::string& file, const core::DataFileLimits& limits);

// The set options the arguments ask for of the sheet `sheetFile`,
// `palette` when --palette is not given. Throws Failure for a --pivot that
// is not two fractions within 0-1.
core::SetOptions setOptionsOf(const SetArgs& args, const core::OutputChoice& choice, const image::Bitmap& picture,
                              const std::string& sheetFile, core::SetPalette palette);

// The regions of `file` as a sprite set; its faults are named after the
// file, a region holding only background with the --allow-empty that
// writes it, a palette plan's refusal as it is.
core::SpriteSet spriteSetOf(const image::Bitmap& picture, const std::string& file, SetRegions read,
                            const core::SetOptions& options);

// The files the data file at `dataFile`, when there is one to be replaced,
// lists in `folder` and `written` (the files the run writes) does not: the
// files of regions taken out since it was written. Names that would lead
// outside the folder are none of them, nor is a file of `inputs`, the
// files the run reads, which a note on stderr names as kept. A data file
// that cannot be read lists none, which a note on stderr says.
std::vector<std::string> staleFiles(const std::string& dataFile, const std::string& folder, const core::RunInputs& inputs,
                                    const std::vector<std::string>& written);

}  // namespace palcut::cli
