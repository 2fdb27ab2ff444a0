#include "core/targets/TargetBatch.h"

#include "core/targets/TargetError.h"

#include <memory>
#include <utility>

namespace palcut::core {

namespace {

// The files, each handed over as it is written: OutputBatch asks for each
// one's bytes and the data file's text once, so they are moved out rather
// than copied (a large sheet's JSON is tens of MiB).
class BatchFiles : public OutputBatch::Files {
public:
    BatchFiles(std::vector<NamedFile> files, std::string dataText)
        : files_(std::move(files)), dataText_(std::move(dataText))
    {
    }
    long long count() const override { return (long long)files_.size(); }
    std::string name(long long file) const override { return files_[std::size_t(file)].name; }
    std::vector<std::uint8_t> bytes(long long file) const override
    {
        return std::move(files_[std::size_t(file)].bytes);
    }
    std::string dataText() const override { return std::move(dataText_); }

private:
    mutable std::vector<NamedFile> files_;
    mutable std::string dataText_;
};

}  // namespace

TargetPrefix targetPrefixOf(const std::string& prefix)
{
    const std::size_t slash = prefix.rfind('/');
    TargetPrefix split{slash == std::string::npos ? "." : prefix.substr(0, slash == 0 ? 1 : slash),
                       slash == std::string::npos ? prefix : prefix.substr(slash + 1)};
    if (split.name.empty())
        throw TargetError("the output prefix \"" + prefix +
                          "\" names no file: it is a folder and a name, as out/level1");
    return split;
}

OutputBatch targetBatch(TargetFileSet files, const TargetPrefix& prefix, const OutputBatch::WhenBusy& whenBusy)
{
    const std::string dataFile = prefix.pathOf(files.jsonName);
    return OutputBatch(std::make_unique<BatchFiles>(std::move(files.files), std::move(files.json)), prefix.folder,
                       dataFile, whenBusy);
}

}  // namespace palcut::core
