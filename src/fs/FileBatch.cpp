#include "FileBatch.h"

#include "image/FileErrors.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace palcut::fs {

using image::EWriteError;
using image::systemReason;

namespace {

// Descriptors kept open while their writeback runs: enough for the disk to
// have finished with the first by the time they are waited for, few enough
// to stay well inside the usual limit of 1024 open files.
constexpr std::size_t OpenFilesAtMost = 128;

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
    members_.reserve(members_.size() + 1);
    // Room for the name and the temporary's (each NUL-ended) without a move
    // of names_ that could fail.
    const std::size_t needed = names_.size() + 2 * (nameLength + 1) + 64;
    if (needed > names_.capacity())
        names_.reserve(std::max(needed, 2 * names_.capacity()));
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

void FileBatch::adopt(int fd)
{
    open_.push_back({fd, members_.size() - 1});
    if (open_.size() >= OpenFilesAtMost)
        syncOpenFiles();
}

void FileBatch::syncOpenFiles()
{
    for (std::size_t i = 0; i < open_.size(); ++i) {
        const OpenFile file = open_[i];
        int error = ::fdatasync(file.fd) == 0 ? 0 : errno;
        // Closing can be where the system reports that written data was lost.
        if (::close(file.fd) != 0 && error == 0)
            error = errno;
        if (error != 0) {
            open_.erase(open_.begin(), open_.begin() + std::ptrdiff_t(i) + 1);
            closeOpenFiles();
            throw EWriteError(folder_.pathOf(nameAt(members_[file.member].name)) + ": " + systemReason(error), error);
        }
    }
    open_.clear();
}

void FileBatch::closeOpenFiles() noexcept
{
    for (const OpenFile& file : open_)
        ::close(file.fd);
    open_.clear();
}

void FileBatch::sync()
{
    syncOpenFiles();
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
    closeOpenFiles();
    for (const Member& member : members_)
        if (member.temporary != NoOld && holds(nameAt(member.temporary), member.old))
            ::unlinkat(folder_.fd(), nameAt(member.temporary), 0);
    settle();
}

void FileBatch::rollback() noexcept
{
    closeOpenFiles();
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
        // Someone else's file holds the name now: the old file is not wanted.
        if (holds(temporary, member->old))
            ::unlinkat(folder, temporary, 0);
    }
    settle();
}

void FileBatch::settle() noexcept
{
    members_ = {};
    names_ = {};
    settled_ = true;
}

}  // namespace palcut::fs
