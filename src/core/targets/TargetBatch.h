#pragma once

#include "core/files/OutputBatch.h"
#include "core/targets/TargetFiles.h"

#include <string>
#include <vector>

namespace palcut::core {

// Where a conversion's files go: PREFIX split into its folder and the name
// its files begin with ("out/level1": level1.chr, ... in out).
struct TargetPrefix {
    std::string folder;  // "." for a prefix without one
    std::string name;

    // The path of a file of the folder, as the prefix spells the folder.
    std::string pathOf(const std::string& file) const
    {
        return folder == "." ? file : folder.back() == '/' ? folder + file : folder + "/" + file;
    }
};

// Throws TargetError for a prefix that ends in '/' or names nothing.
TargetPrefix targetPrefixOf(const std::string& prefix);

// The files of a conversion (targetFileSet, named from prefix.name) as one
// batch: PREFIX.json its data file, put in place after every other file is
// written, so that a run that fails or is stopped leaves no part of it
// behind. While another run writes into the folder, planning does as
// `whenBusy` says (OutputBatch::WhenBusy).
OutputBatch targetBatch(TargetFileSet files, const TargetPrefix& prefix, const OutputBatch::WhenBusy& whenBusy = {});

}  // namespace palcut::core
