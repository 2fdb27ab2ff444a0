#include "Folder.h"

#include "image/FileErrors.h"
#include "FileKind.h"
#include "TemporaryName.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace palcut::fs {

using image::systemReason;
using image::EFCreateError;
using image::EWriteError;

namespace {

int openFolder(const std::string& path)
{
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The path and each of its parents up to one that exists, deepest first.
std::vector<std::string> missingParts(const std::string& path)
{
    std::vector<std::string> missing;
    std::string part = path;
    while (!part.empty()) {
        while (part.size() > 1 && part.back() == '/')
            part.pop_back();
        struct stat info {};
        if (::lstat(part.c_str(), &info) == 0 || errno != ENOENT)
            break;
        missing.push_back(part);
        const std::size_t slash = part.rfind('/');
        if (slash == std::string::npos)
            break;
        part.resize(slash);
    }
    return missing;
}

}  // namespace

Folder::Folder(int fd, std::string path, std::vector<std::string> created)
    : fd_(fd), path_(std::move(path)), created_(std::move(created))
{
}

Folder::Folder(Folder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      created_(std::move(other.created_)),
      swept_(other.swept_)
{
}

Folder::~Folder()
{
    if (fd_ >= 0)
        ::close(fd_);
}

Folder Folder::create(const std::string& path)
{
    std::vector<std::string> created;
    const auto fail = [&](int error, std::string reason) {
        Folder(-1, path, std::move(created)).removeCreated();
        return EFCreateError(path, std::move(reason), error);
    };
    std::vector<std::string> missing = missingParts(path);
    for (auto part = missing.rbegin(); part != missing.rend(); ++part) {
        if (::mkdir(part->c_str(), 0777) == 0)
            created.push_back(*part);
        else if (errno != EEXIST)
            throw fail(errno, systemReason(errno));
    }
    const int fd = openFolder(path);
    if (fd < 0) {
        const int error = errno;
        struct stat info {};
        if (error == ENOTDIR && ::stat(path.c_str(), &info) == 0)
            throw fail(error, "it is " + describeKind(info.st_mode));
        throw fail(error, systemReason(error));
    }
    return Folder(fd, path, std::move(created));
}

Folder Folder::open(const std::string& path)
{
    const int fd = openFolder(path);
    if (fd < 0)
        throw EFCreateError(path, systemReason(errno), errno);
    return Folder(fd, path, {});
}

std::string Folder::pathOf(const std::string& name) const
{
    return path_.empty() || path_.back() == '/' ? path_ + name : path_ + "/" + name;
}

void Folder::removeCreated() const noexcept
{
    for (auto part = created_.rbegin(); part != created_.rend(); ++part)
        if (::rmdir(part->c_str()) != 0)
            return;
}

void Folder::sync() const
{
    if (::syncfs(fd_) != 0 || ::fsync(fd_) != 0)
        throw EWriteError(path_ + ": " + systemReason(errno), errno);
}

void Folder::sweepStaleTemporaries() const
{
    if (!swept_)
        removeStaleTemporaries(fd_);
    swept_ = true;
}

}  // namespace palcut::fs
