#include "Folder.h"

#include "image/FileErrors.h"

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace palcut::fs {

using image::EWriteError;
using image::systemReason;

Folder::Folder(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

Folder::Folder(int fd, std::string path, MadeFolders made) : fd_(fd), path_(std::move(path)), made_(std::move(made)) {}

Folder::Folder(Folder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), made_(std::move(other.made_))
{
}

Folder::~Folder()
{
    if (fd_ >= 0)
        ::close(fd_);
}

Folder Folder::create(const std::string& path)
{
    MadeFolders made;
    try {
        const int fd = openFolderAt(path, &made);
        return Folder(fd, path, std::move(made));
    } catch (...) {
        made.removeAll();
        throw;
    }
}

Folder Folder::open(const std::string& path)
{
    return Folder(openFolderAt(path, nullptr), path);
}

std::string Folder::pathOf(const std::string& name) const
{
    return path_.empty() || path_.back() == '/' ? path_ + name : path_ + "/" + name;
}

void Folder::removeCreated() const noexcept
{
    made_.removeAll();
}

void Folder::sync() const
{
    if (::fsync(fd_) != 0)
        throw EWriteError(path_ + ": " + systemReason(errno), errno);
    made_.sync(path_);
}

}  // namespace palcut::fs
