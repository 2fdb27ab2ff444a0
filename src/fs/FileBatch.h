#pragma once

#include "Folder.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace palcut::fs {

// Files written into one folder that stay or go together, for a run that
// writes many (slice's tiles, the window's Save Tiles): each is an AtomicFile
// made with the batch, which on commit takes its name at once, but a file it
// replaces is kept under the temporary's name until the whole batch has
// succeeded and is on disk. Until keep(), rollback() (also the destructor's)
// puts every replaced file back under its name and removes every file the
// batch created, so that the folder holds what it held before, byte for byte.
//
// Only what the batch itself placed or displaced is removed or moved, each
// checked by device and inode first: a name someone else has written
// meanwhile is left alone, and a file the batch displaced from it is never
// removed by taking back: it stays under its temporary name, listed by
// setAside(), for its owner to rename back. A process that removes its
// temporaries from a signal handler (removeTemporariesNow) defers such
// signals while a batch is written, and rolls back instead.
//
// Only the batch's own files are synced, by sync(): each file's data, many at
// once, so that the disk's cache is flushed for many files together, then the
// folder's entries. Nothing waits for other programs' data.
class FileBatch {
public:
    // The folder must outlive the batch.
    explicit FileBatch(const Folder& folder);
    FileBatch(const FileBatch&) = delete;
    FileBatch& operator=(const FileBatch&) = delete;
    ~FileBatch();

    const Folder& folder() const { return folder_; }

    // Puts the data of every file of the batch on disk, then the folder's
    // entries. Throws EWriteError naming a file that could not be synced; the
    // batch can still be rolled back.
    void sync();

    // The batch stays: the files it replaced are removed. Meant for after
    // sync().
    void keep() noexcept;

    // Takes the file `name` out of the folder as part of the batch, when the
    // name still holds the file `expected` describes (by device and inode):
    // it waits under a temporary name, as a file the batch replaced does,
    // until keep() removes it; rollback() puts it back. False, and nothing
    // changes, when the name holds anything else now. Throws EWriteError
    // naming the file when it cannot be moved aside.
    bool remove(const std::string& name, const struct stat& expected);

    // Takes back what the batch did, as far as each name still holds what
    // the batch put there.
    void rollback() noexcept;

    // A file the batch replaced that could not go back under its name, as
    // someone else's file holds the name now: it waits under `temporary`.
    struct SetAside {
        std::string name;  // paths, for messages
        std::string temporary;
    };
    // Those rollback() left; none while the batch is neither kept nor taken back.
    const std::vector<SetAside>& setAside() const { return setAside_; }

private:
    friend class AtomicFile;

    // Room for one more member whose name is `nameLength` bytes long, so
    // that recording it once it is placed cannot fail.
    void expect(std::size_t nameLength);
    // `file` now has the name `name`; the file that had the name, `old`, now
    // has the name `temporary` (empty when there was none).
    void placed(const std::string& name, const struct stat& file, std::string_view temporary,
                const struct stat& old) noexcept;
    // What syncMembers does with each member's data: start writing it to
    // disk, or wait until it is there.
    enum class Step { StartWriting, Wait };
    // Takes that step for the members from `next` on, as far as each name
    // still holds the member's file; 0 or the errno value of a failure to
    // wait, with `failed` the member.
    int syncMembers(Step step, std::atomic<std::size_t>& next, std::size_t& failed) const;
    // Runs syncMembers over every member on many threads at once; throws
    // EWriteError naming a member that failed.
    void syncAll(Step step) const;
    struct Identity {
        dev_t device;
        ino_t inode;
    };
    enum class Entry { That, Missing, Other };
    // What the folder's entry `name` is: that very file, nothing or another.
    Entry entry(const char* name, Identity file) const;
    bool holds(const char* name, Identity file) const;
    void noteSetAside(const char* name, const char* temporary) noexcept;
    // Done with: nothing more to keep or take back.
    void settle() noexcept;

    struct Member {
        std::size_t name;  // offset in names_
        std::size_t temporary;  // offset in names_ of the old file's name, or NoOld
        Identity file;
        Identity old;
    };
    static constexpr std::size_t NoOld = std::size_t(-1);
    const char* nameAt(std::size_t offset) const { return names_.data() + offset; }

    const Folder& folder_;
    // Every name, each ended by a NUL: many small strings would cost more.
    std::string names_;
    std::vector<Member> members_;
    std::vector<SetAside> setAside_;
    bool settled_ = false;
};

}  // namespace palcut::fs
