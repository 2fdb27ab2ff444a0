#pragma once

#include "core/files/ExistingOutputs.h"
#include "core/files/RunInputs.h"

#include "fs/AtomicFile.h"
#include "fs/FileBatch.h"
#include "fs/Folder.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace palcut::core {

// The files of one run, written into an output folder as one batch, and the
// data file that lists them: slice's tiles, the regions' export, any run
// that writes several named files of bytes.
//
// Everything is decided before the first file is written. Planning opens
// the output folder, made when missing, and takes the run's turn at it
// (fs::Folder::lock), which it keeps until the run is kept or taken back:
// runs into one folder, this program's and the window's alike, never
// interleave, and what planning sees stays true. It then decides the
// folders the names ask for and looks, once, at what lies under every name.
// Writing then makes the subfolders that are missing, each in its parent
// as opened so that none can lead elsewhere; checks that the data file is
// none of the files; writes the data file's text to a temporary that waits
// beside its place; puts each file in place as its bytes are written, as
// one fs::FileBatch for each folder; syncs every file's data and the
// folders after the last file; reports progress after each; and puts the
// data file in place last, which ends the run.
//
// Whole or nothing: a run that fails, is cancelled (the last report
// included) or is stopped by a signal that the caller defers until a report
// leaves the folders as it found them. Every file it replaced is back under
// its name, byte for byte; every file and folder it made is gone, and no
// data file is written. Nothing someone else wrote meanwhile is removed or
// moved: each name is checked, by device and inode, to still hold what the
// run put there; a file the run replaced whose name someone else has taken
// meanwhile stays under its temporary name (setAside()).
//
// Never touched: files are written inside their folders by name, so a
// symbolic link under a file's name is refused, never followed, as is
// anything else that is not a regular file, or a file that may not be
// written; a subfolder's name that holds a link or anything but a folder is
// refused while planning. An existing file is replaced only when asked, and
// a name that was free is taken only while it still is. The data file is a
// path its user names, followed as fs::AtomicFile follows one.
class OutputBatch {
public:
    // What a run writes, asked for file by file, so that a slice's million
    // tiles are known by their number rather than kept as names and bytes.
    class Files {
    public:
        virtual ~Files() = default;
        virtual long long count() const = 0;
        // The file's name inside the output folder: plain names joined by
        // '/', each but the last a subfolder, as fileNamesOf makes them.
        virtual std::string name(long long file) const = 0;
        // Its bytes, asked for once, as it is written.
        virtual std::vector<std::uint8_t> bytes(long long file) const = 0;
        // The data file's text, asked for once, before the first file is
        // written; never when there is no data file.
        virtual std::string dataText() const = 0;
    };

    // What planning does while another run has its turn at the folder:
    // tells this, with the folder's path, and waits for the turn. With none,
    // planning is refused with EFolderCreateError naming the folder ("another
    // palcut run is writing into it"), as a window must not freeze.
    using WhenBusy = std::function<void(const std::string& folder)>;

    // Plans the batch of `files` into `folder`, with the data file at
    // `dataFile` (a path from the working folder; none when empty). Throws
    // EFolderCreateError naming the output folder when it cannot be made or
    // opened, or is busy as above, and naming a subfolder whose name holds
    // anything but a folder. An output folder planning made goes again
    // unless the run is kept. With `folder` empty the batch is planned for
    // its data text alone (files().dataText()): nothing is opened or looked
    // at, and it cannot be written.
    OutputBatch(std::unique_ptr<const Files> files, std::string folder, std::string dataFile,
                const WhenBusy& whenBusy = {});
    OutputBatch(const OutputBatch&) = delete;
    OutputBatch& operator=(const OutputBatch&) = delete;
    ~OutputBatch();

    const Files& files() const { return *files_; }
    const std::string& dataFile() const { return dataFile_; }
    // The files that exist already (the data file after the others), and
    // the path of the first of them.
    long long existingFiles() const { return existing_.count(); }
    const std::string& firstExisting() const { return existing_.first(); }

    // Also takes these files (names inside the output folder, as fileNamesOf
    // makes them) out of it as part of the batch: each waits under a
    // temporary name until the batch is done, and a batch taken back puts
    // it back (fs::FileBatch::remove). Only a regular file is taken, and
    // only while its name still holds the file looked at here; a name that
    // holds anything else, or on whose path a folder is missing, is passed
    // over, as is a name the batch writes.
    void removeAlso(const std::vector<std::string>& names);
    // The files removeAlso found to take out.
    long long removals() const { return static_cast<long long>(removals_.size()); }

    // Called after each file with the number written so far, the last call
    // once every file is on disk; returning false cancels the run, the last
    // call included.
    using Progress = std::function<bool(long long written, long long total)>;

    // Writes the batch, replacing existing files only when `replace` is set;
    // a batch of no files and no data file writes nothing. Returns false
    // when cancelled. Throws OutputError naming the first existing file
    // unless `replace`, the file library's EFCreateError for one that may
    // not be replaced (both before anything is written), RegionError when
    // the data file is one of the files (the same name in the very same
    // folder, however either path is spelt; before any file is written),
    // its other errors, and what the files' bytes throw. Also throws
    // RunInputs::refusal when a file or the data file would take the place
    // of one of `inputs`, before any file is written. Only a run that
    // returns true leaves anything behind. The run's turn at the folder
    // ends with it.
    bool write(bool replace, const Progress& progress = {}, const RunInputs& inputs = {}) const;

    // The files a run that was taken back had replaced and could not put
    // back, their names being someone else's files now (see fs::FileBatch).
    const std::vector<fs::FileBatch::SetAside>& setAside() const { return setAside_; }

private:
    // A folder the files go into: the output folder, or a subfolder made in
    // its parent, an earlier one.
    struct Subfolder {
        std::size_t parent;
        std::string name;  // in the parent; the output folder's path for the output folder
    };
    class Writing;

    // Throws RegionError when `data` would take the place of one of the files.
    void checkDataApart(const Writing& writing, const fs::AtomicFile& data) const;
    // Throws RunInputs::refusal when a file would take the place of an input.
    void checkInputsApart(const Writing& writing, const RunInputs& inputs) const;
    // Places each file in its folder and looks at what lies under its name.
    void lookAtFiles();
    std::size_t folderOf(long long file) const;
    void writeFile(Writing& writing, long long file) const;
    // The index in subfolders_ of the folder `path` (inside the output
    // folder, "a/b"), added with its parents when missing.
    std::size_t subfolderAt(const std::string& path);
    void removeStale(Writing& writing) const;

    struct Removal {
        std::size_t folder;  // in subfolders_
        std::string name;  // in it
        struct stat file;
    };

    std::unique_ptr<const Files> files_;
    std::string folder_;
    std::string dataFile_;
    // Open and locked from planning until written; none for a batch of
    // nothing.
    std::optional<fs::Folder> output_;
    // The output folder first, then each subfolder after its parent.
    std::vector<Subfolder> subfolders_;
    // Each file's folder in subfolders_; empty while every file lies in the
    // output folder itself.
    std::vector<std::uint32_t> folderOf_;
    // The files', then the data file's.
    ExistingOutputs existing_;
    mutable std::vector<fs::FileBatch::SetAside> setAside_;
    mutable bool kept_ = false;
    std::vector<Removal> removals_;
};

}  // namespace palcut::core
