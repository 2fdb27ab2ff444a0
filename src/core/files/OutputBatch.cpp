#include "core/files/OutputBatch.h"

#include "core/regions/RegionError.h"
#include "core/regions/RegionNames.h"

#include "fs/AtomicFile.h"
#include "fs/FileBatch.h"
#include "fs/Folder.h"
#include "base/FileErrors.h"

#include <deque>
#include <functional>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace palcut::core {

namespace {

// The file's name in its own folder.
std::string plainName(std::string name)
{
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    return name;
}

// The output folder, made when missing, with the run's turn at it. A folder
// removed while its turn was waited for (its maker's run was taken back) is
// made again.
fs::Folder lockedFolder(const std::string& path, const OutputBatch::WhenBusy& whenBusy)
{
    const std::function<void()> waiting = whenBusy ? std::function<void()>([&] { whenBusy(path); }) : nullptr;
    for (;;) {
        fs::Folder folder = fs::Folder::create(path);
        try {
            if (folder.lock(waiting))
                return folder;
        } catch (...) {
            folder.removeCreated();
            throw;
        }
    }
}

}  // namespace

// The folders a batch writes into, each with its fs::FileBatch: taken back
// together, files first and the deepest folder first, unless kept. The
// files each batch could not put back are noted in `setAside`.
class OutputBatch::Writing {
public:
    Writing(const fs::Folder& output, const std::vector<Subfolder>& subfolders,
            std::vector<fs::FileBatch::SetAside>& setAside)
        : setAside_(setAside)
    {
        try {
            // Each subfolder in its parent as opened, so that none can lead elsewhere.
            for (const Subfolder& sub : subfolders) {
                if (folders_.empty()) {
                    folders_.push_back(&output);
                } else {
                    made_.push_back(fs::Folder::createIn(*folders_[sub.parent], sub.name));
                    folders_.push_back(&made_.back());
                }
                batches_.emplace_back(*folders_.back());
            }
        } catch (...) {
            takeBack();
            throw;
        }
    }
    Writing(const Writing&) = delete;
    Writing& operator=(const Writing&) = delete;
    ~Writing()
    {
        if (!kept_)
            takeBack();
    }

    fs::FileBatch& batch(std::size_t folder) { return batches_[folder]; }
    // The folder of the batch that is `folder`; none when it is none of them.
    std::optional<std::size_t> indexOf(const fs::Folder& folder) const
    {
        for (std::size_t k = 0; k < folders_.size(); ++k)
            if (folders_[k]->sameAs(folder))
                return k;
        return std::nullopt;
    }
    const fs::Folder& folder(std::size_t k) const { return *folders_[k]; }
    void sync()
    {
        for (fs::FileBatch& batch : batches_)
            batch.sync();
    }
    void keep() noexcept
    {
        for (fs::FileBatch& batch : batches_)
            batch.keep();
        for (const fs::Folder* folder : folders_)
            folder->keepCreated();
        kept_ = true;
    }

private:
    void takeBack() noexcept
    {
        for (auto batch = batches_.rbegin(); batch != batches_.rend(); ++batch) {
            batch->rollback();
            try {
                setAside_.insert(setAside_.end(), batch->setAside().begin(), batch->setAside().end());
            } catch (const std::bad_alloc&) {
                // The files stay all the same; only the note of them is lost.
            }
        }
        for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder)
            (*folder)->removeCreated();
    }

    std::vector<fs::FileBatch::SetAside>& setAside_;
    // Deques: a batch keeps its folder, and a file its batch, by reference.
    std::deque<fs::Folder> made_;
    std::vector<const fs::Folder*> folders_;
    std::deque<fs::FileBatch> batches_;
    bool kept_ = false;
};

OutputBatch::OutputBatch(std::unique_ptr<const Files> files, std::string folder, std::string dataFile,
                         const WhenBusy& whenBusy)
    : files_(std::move(files)),
      folder_(std::move(folder)),
      dataFile_(std::move(dataFile)),
      existing_(std::size_t(files_->count()) + 1)
{
    // A batch of nothing writes nothing, not even its folder.
    if (folder_.empty() || (files_->count() == 0 && dataFile_.empty()))
        return;
    output_.emplace(lockedFolder(folder_, whenBusy));
    try {
        lookAtFiles();
    } catch (...) {
        output_->removeCreated();
        throw;
    }
}

OutputBatch::~OutputBatch()
{
    if (output_ && !kept_)
        output_->removeCreated();
}

void OutputBatch::checkDataApart(const Writing& writing, const fs::AtomicFile& data) const
{
    const std::optional<std::size_t> folder = writing.indexOf(data.folder());
    if (!folder)
        return;
    for (long long file = 0; file < files_->count(); ++file)
        if (folderOf(file) == *folder && plainName(files_->name(file)) == data.name())
            throw RegionError("the data file " + quotedName(dataFile_) + " is one of the files written: " +
                              quotedName(writing.folder(*folder).pathOf(data.name())));
}

void OutputBatch::checkInputsApart(const Writing& writing, const RunInputs& inputs) const
{
    for (const RunInputs::Input& input : inputs.inputs()) {
        const std::optional<std::size_t> folder = writing.indexOf(input.folder);
        if (!folder)
            continue;
        for (long long file = 0; file < files_->count(); ++file)
            if (folderOf(file) == *folder && plainName(files_->name(file)) == input.name)
                throw RunInputs::refusal(writing.folder(*folder).pathOf(input.name), input.path);
    }
}

void OutputBatch::lookAtFiles()
{
    subfolders_.push_back({0, folder_});
    // Each folder open while the files in it are looked at; none for a
    // subfolder that does not exist, or an output folder just made, in which
    // nothing exists either.
    std::deque<fs::Folder> opened;
    std::vector<const fs::Folder*> open{output_->isNew() ? nullptr : &*output_};
    std::unordered_map<std::string, std::size_t> subfolderOf;  // by its path inside the output folder
    const long long count = files_->count();
    for (long long file = 0; file < count; ++file) {
        std::string name = files_->name(file);
        std::size_t folder = 0;
        std::size_t begin = 0;
        for (std::size_t slash = name.find('/'); slash != std::string::npos;
             begin = slash + 1, slash = name.find('/', begin)) {
            const auto [at, added] = subfolderOf.try_emplace(name.substr(0, slash), subfolders_.size());
            if (added) {
                subfolders_.push_back({folder, name.substr(begin, slash - begin)});
                std::optional<fs::Folder> sub =
                    open[folder] ? open[folder]->openSubfolder(subfolders_.back().name) : std::nullopt;
                if (sub)
                    opened.push_back(std::move(*sub));
                open.push_back(sub ? &opened.back() : nullptr);
            }
            folder = at->second;
        }
        if (folder != 0) {
            if (folderOf_.empty())
                folderOf_.assign(std::size_t(count), 0);
            folderOf_[std::size_t(file)] = std::uint32_t(folder);
        }
        name.erase(0, begin);
        if (open[folder])
            existing_.look(*open[folder], std::size_t(file), name);
    }
    if (!dataFile_.empty())
        existing_.lookAt(std::size_t(count), dataFile_);
}

std::size_t OutputBatch::folderOf(long long file) const
{
    return folderOf_.empty() ? 0 : folderOf_[std::size_t(file)];
}

void OutputBatch::writeFile(Writing& writing, long long file) const
{
    const std::vector<std::uint8_t> bytes = files_->bytes(file);
    fs::AtomicFile written(writing.batch(folderOf(file)), plainName(files_->name(file)),
                           existing_.found(std::size_t(file)));
    written.write(bytes);
    written.commit();
}

std::size_t OutputBatch::subfolderAt(const std::string& path)
{
    if (path.empty())
        return 0;
    const std::size_t slash = path.rfind('/');
    const std::size_t parent = subfolderAt(slash == std::string::npos ? std::string() : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (std::size_t i = 1; i < subfolders_.size(); ++i)
        if (subfolders_[i].parent == parent && subfolders_[i].name == name)
            return i;
    subfolders_.push_back({parent, name});
    return subfolders_.size() - 1;
}

void OutputBatch::removeAlso(const std::vector<std::string>& names)
{
    std::unordered_map<std::string, bool> written;
    for (long long file = 0; file < files_->count(); ++file)
        written.emplace(files_->name(file), true);
    for (const std::string& name : names) {
        if (written.contains(name))
            continue;
        // Every folder on the way opened as it is, never through a link.
        std::deque<fs::Folder> path;
        if (std::optional<fs::Folder> top = fs::Folder::openExisting(folder_))
            path.push_back(std::move(*top));
        std::size_t begin = 0;
        try {
            for (std::size_t slash = name.find('/'); !path.empty() && slash != std::string::npos;
                 begin = slash + 1, slash = name.find('/', begin)) {
                std::optional<fs::Folder> next = path.back().openSubfolder(name.substr(begin, slash - begin));
                if (!next)
                    path.clear();
                else
                    path.push_back(std::move(*next));
            }
        } catch (const base::Exception&) {
            continue;
        }
        if (path.empty())
            continue;
        const std::optional<struct stat> info = path.back().entry(name.substr(begin));
        if (!info || !S_ISREG(info->st_mode))
            continue;
        const std::size_t at = subfolderAt(begin == 0 ? std::string() : name.substr(0, begin - 1));
        removals_.push_back({at, name.substr(begin), *info});
    }
}

void OutputBatch::removeStale(Writing& writing) const
{
    for (const Removal& removal : removals_)
        writing.batch(removal.folder).remove(removal.name, removal.file);
}

bool OutputBatch::write(bool replace, const Progress& progress, const RunInputs& inputs) const
{
    // The turn at the folder ends however the run does, once it is kept or
    // taken back.
    struct Turn {
        const std::optional<fs::Folder>& folder;
        ~Turn()
        {
            if (folder)
                folder->unlock();
        }
    } const turn{output_};
    existing_.check(replace);
    const long long total = files_->count();
    if (total == 0 && dataFile_.empty() && removals_.empty())
        return true;
    if (!output_)
        throw std::invalid_argument("a batch planned without a folder cannot be written");
    Writing writing(*output_, subfolders_, setAside_);
    checkInputsApart(writing, inputs);
    // The data file waits, written but not in place, until every file is: a
    // run cancelled, stopped or failed before the end leaves none.
    std::unique_ptr<fs::AtomicFile> data;
    if (!dataFile_.empty()) {
        data = std::make_unique<fs::AtomicFile>(
            dataFile_,
            fs::AtomicFile::Options{replace ? fs::AtomicFile::Existing::Replace : fs::AtomicFile::Existing::Refuse,
                                    true});
        checkDataApart(writing, *data);
        inputs.refuse(data->folder(), data->name(), dataFile_);
        const std::string text = files_->dataText();
        data->write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
    removeStale(writing);
    for (long long file = 0; file < total; ++file) {
        writeFile(writing, file);
        // All on disk before the run can be reported done.
        if (file + 1 == total)
            writing.sync();
        if (progress && !progress(file + 1, total))
            return false;
    }
    if (total == 0)
        writing.sync();
    if (data)
        data->commit();
    writing.keep();
    kept_ = true;
    return true;
}

}  // namespace palcut::core
