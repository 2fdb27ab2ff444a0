#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <sys/uio.h>

namespace palcut::image {

// A file written whole or not at all. The bytes go to a temporary file in the
// target's folder, which takes the target's place only on commit(); until
// then, and after any failure, an existing target is exactly as it was and no
// temporary is left behind.
class AtomicFile {
public:
    // Throws EFCreateError when the target may not be replaced or the
    // temporary cannot be made.
    explicit AtomicFile(const std::string& fileName);
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    // Removes the temporary unless it was committed.
    ~AtomicFile();

    // Appends every piece in order; throws EWriteError.
    void write(std::span<iovec> pieces);
    void write(std::span<const std::uint8_t> bytes);

    // Puts the written file in the target's place; throws EWriteError or
    // EFCreateError.
    void commit();

private:
    std::string fileName_;  // as the caller named it, for messages
    std::string target_;    // the file replaced: a symbolic link's target
    std::string temporary_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace palcut::image
