#include "AtomicFile.h"

#include "FileErrors.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace palcut::image {

namespace {

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A new file next to the target, created the way the target would be (the
// process's umask applies); its path, or an empty string.
std::string createTemporary(const std::string& target, int& fd)
{
    const std::string folder = folderOf(target);
    const std::string base = target.substr(target.rfind('/') + 1);
    auto seed = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 100; ++attempt) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const std::string candidate =
            folder + "/." + base + "." + std::to_string(::getpid()) + "." + std::to_string(seed >> 40) + ".tmp";
        fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return candidate;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

}  // namespace

AtomicFile::AtomicFile(const std::string& fileName) : fileName_(fileName), target_(fileName)
{
    // Through a symbolic link the file it names is replaced, and an existing
    // file keeps its permissions. A file we could not open for writing is not
    // replaced either, though its folder would allow it.
    struct stat existing {};
    const bool exists = ::stat(fileName.c_str(), &existing) == 0;
    if (exists) {
        if (S_ISDIR(existing.st_mode) || ::access(fileName.c_str(), W_OK) != 0)
            throw EFCreateError(fileName);
        if (char* resolved = ::realpath(fileName.c_str(), nullptr)) {
            target_ = resolved;
            std::free(resolved);
        }
    }
    temporary_ = createTemporary(target_, fd_);
    if (temporary_.empty())
        throw EFCreateError(fileName);
    if (exists)
        ::fchmod(fd_, existing.st_mode & 07777);
}

AtomicFile::~AtomicFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_)
        ::unlink(temporary_.c_str());
}

void AtomicFile::write(std::span<iovec> pieces)
{
    iovec* next = pieces.data();
    iovec* const end = next + pieces.size();
    while (next != end) {
        const ssize_t put = ::writev(fd_, next, static_cast<int>(end - next));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            throw EWriteError();
        auto left = static_cast<std::size_t>(put);
        while (next != end && left >= next->iov_len) {
            left -= next->iov_len;
            ++next;
        }
        if (left > 0) {
            next->iov_base = static_cast<std::uint8_t*>(next->iov_base) + left;
            next->iov_len -= left;
        }
    }
}

void AtomicFile::write(std::span<const std::uint8_t> bytes)
{
    iovec piece{const_cast<std::uint8_t*>(bytes.data()), bytes.size()};
    write(std::span(&piece, 1));
}

void AtomicFile::commit()
{
    // Closing can be where the system reports that written data was lost.
    if (::close(std::exchange(fd_, -1)) != 0)
        throw EWriteError();
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        throw EFCreateError(fileName_);
    committed_ = true;
}

}  // namespace palcut::image
