#include "FileBatch.h"

#include "TemporaryName.h"
#include "base/FileErrors.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace palcut::fs {

using base::EWriteError;
using base::systemReason;

namespace {

// Threads that sync files at once, and the files that make one worth it.
constexpr std::size_t SyncThreads = 32;
constexpr std::size_t FilesPerThread = 16;

bool cannotExchange(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

}  // namespace

FileBatch::FileBatch(const Folder& folder) : folder_(folder) {}

FileBatch::~FileBatch()
{
    if (!settled_)
        rollback();
}

void FileBatch::expect(std::size_t nameLength)
{
    // Room for the member, its name and the temporary's (each NUL-ended),
    // grown by half again each time.
    if (members_.size() == members_.capacity())
        members_.reserve(members_.capacity() + members_.capacity() / 2 + 16);
    const std::size_t needed = names_.size() + 2 * (nameLength + 1) + 64;
    if (needed > names_.capacity())
        names_.reserve(std::max(needed, names_.capacity() + names_.capacity() / 2));
}

void FileBatch::placed(const std::string& name, const struct stat& file, std::string_view temporary,
                       const struct stat& old) noexcept
{
    Member member{names_.size(), NoOld, {file.st_dev, file.st_ino}, {old.st_dev, old.st_ino}};
    names_.append(name).push_back('\0');
    if (!temporary.empty()) {
        member.temporary = names_.size();
        names_.append(temporary).push_back('\0');
    }
    members_.push_back(member);
}

int FileBatch::syncMembers(Step step, std::atomic<std::size_t>& next, std::size_t& failed) const
{
    for (std::size_t i; (i = next.fetch_add(1)) < members_.size();) {
        const Member& member = members_[i];
        const char* name = nameAt(member.name);
        // Opened again by name: the folder's entry, not a link someone put
        // there, and for writing where reading is not allowed.
        int fd = ::openat(folder_.fd(), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == EACCES)
            fd = ::openat(folder_.fd(), name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            // Gone or replaced by someone else: no longer ours to sync.
            if (step == Step::StartWriting || errno == ENOENT || errno == ELOOP)
                continue;
            failed = i;
            return errno;
        }
        struct stat info {};
        int error = 0;
        if (::fstat(fd, &info) != 0) {
            error = errno;
        } else if (info.st_dev == member.file.device && info.st_ino == member.file.inode) {
            // Starting is only a head start: what fails then fails the wait
            // too, which reports it.
            if (step == Step::StartWriting)
                ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            else if (::fdatasync(fd) != 0)
                error = errno;
        }
        ::close(fd);
        if (error != 0 && step == Step::Wait) {
            failed = i;
            return error;
        }
    }
    return 0;
}

void FileBatch::syncAll(Step step) const
{
    const std::size_t threads = std::min(SyncThreads, members_.size() / FilesPerThread + 1);
    std::atomic<std::size_t> next{0};
    std::vector<int> errors(threads, 0);
    std::vector<std::size_t> failed(threads, 0);
    {
        std::vector<std::jthread> workers;
        try {
            for (std::size_t t = 1; t < threads; ++t)
                workers.emplace_back([&, t] { errors[t] = syncMembers(step, next, failed[t]); });
        } catch (const std::system_error&) {
            // The system gives no more threads: those there are do the work.
        }
        errors[0] = syncMembers(step, next, failed[0]);
    }
    for (std::size_t t = 0; t < threads; ++t)
        if (errors[t] != 0)
            throw EWriteError(folder_.pathOf(nameAt(members_[failed[t]].name)) + ": " + systemReason(errors[t]),
                              errors[t]);
}

void FileBatch::sync()
{
    // Many files waited for at once share the flushes of the disk's cache,
    // which one after the other would cost one each. Every file's writing
    // is started before the first wait, so that the file system lays out
    // and sends the data of all of them together rather than file by file
    // as each wait comes (a fifth less time for 65,536 tiles).
    syncAll(Step::StartWriting);
    syncAll(Step::Wait);
    folder_.sync();
}

FileBatch::Entry FileBatch::entry(const char* name, Identity file) const
{
    struct stat info {};
    if (::fstatat(folder_.fd(), name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Entry::Missing : Entry::Other;
    return info.st_dev == file.device && info.st_ino == file.inode ? Entry::That : Entry::Other;
}

bool FileBatch::holds(const char* name, Identity file) const
{
    return entry(name, file) == Entry::That;
}

void FileBatch::keep() noexcept
{
    for (const Member& member : members_)
        if (member.temporary != NoOld && holds(nameAt(member.temporary), member.old))
            ::unlinkat(folder_.fd(), nameAt(member.temporary), 0);
    settle();
}

bool FileBatch::remove(const std::string& name, const struct stat& expected)
{
    const Identity file{expected.st_dev, expected.st_ino};
    if (!holds(name.c_str(), file))
        return false;
    expect(name.size());
    // A second name first, so that the file is never without one.
    TemporaryName aside = TemporaryName::linkName(folder_.fd(), name.c_str());
    if (!aside)
        throw EWriteError(folder_.pathOf(name) + ": cannot move it aside: " + systemReason(errno), errno);
    if (!holds(aside.name(), file)) {
        aside.remove();
        return false;
    }
    if (!holds(name.c_str(), file) || ::unlinkat(folder_.fd(), name.c_str(), 0) != 0) {
        const int error = errno;
        aside.remove();
        if (!holds(name.c_str(), file))
            return false;
        throw EWriteError(folder_.pathOf(name) + ": cannot remove it: " + systemReason(error), error);
    }
    // No file of the batch's own takes the name: rollback finds it missing and puts the old one back.
    placed(name, {}, aside.name(), expected);
    aside.release();
    return true;
}

void FileBatch::rollback() noexcept
{
    const int folder = folder_.fd();
    for (auto member = members_.rbegin(); member != members_.rend(); ++member) {
        const char* name = nameAt(member->name);
        if (member->temporary == NoOld) {
            if (holds(name, member->file))
                ::unlinkat(folder, name, 0);
            continue;
        }
        const char* temporary = nameAt(member->temporary);
        const Entry under = entry(name, member->file);
        if (under == Entry::That) {
            // The old file back under its name, ours under the temporary's;
            // should another file have taken the name just now, it goes back.
            if (::renameat2(folder, temporary, folder, name, RENAME_EXCHANGE) == 0) {
                if (holds(temporary, member->file)) {
                    ::unlinkat(folder, temporary, 0);
                    continue;
                }
                ::renameat2(folder, temporary, folder, name, RENAME_EXCHANGE);
            } else if (cannotExchange(errno) && ::renameat(folder, temporary, folder, name) == 0) {
                continue;
            }
        } else if (under == Entry::Missing && ::renameat2(folder, temporary, folder, name, RENAME_NOREPLACE) == 0) {
            continue;
        }
        // Someone else's file holds the name now. The old file stays where it
        // waits: which of the two its owner wants is theirs to say.
        if (holds(temporary, member->old))
            noteSetAside(name, temporary);
    }
    settle();
}

void FileBatch::noteSetAside(const char* name, const char* temporary) noexcept
{
    try {
        setAside_.push_back({folder_.pathOf(name), folder_.pathOf(temporary)});
    } catch (const std::bad_alloc&) {
        // The file stays all the same; only the note of it is lost.
    }
}

void FileBatch::settle() noexcept
{
    members_ = {};
    names_ = {};
    settled_ = true;
}

}  // namespace palcut::fs
