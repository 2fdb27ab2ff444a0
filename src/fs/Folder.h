#pragma once

#include <string>
#include <vector>

namespace palcut::fs {

// An open folder that files are created in by name (the *at calls), so that
// what a name refers to cannot change under a caller between checking and
// writing by way of the folder's path.
class Folder {
public:
    // Opens the folder at `path`, first creating whatever is missing of it
    // (a link on the path itself is followed: the path is the caller's own).
    // Throws EFCreateError naming the folder.
    static Folder create(const std::string& path);
    // Opens an existing folder; throws EFCreateError naming it.
    static Folder open(const std::string& path);

    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&&) = delete;
    Folder(const Folder&) = delete;
    ~Folder();

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    // The path of an entry, for messages.
    std::string pathOf(const std::string& name) const;

    // Removes the folders that create() made, deepest first, as far as they
    // are empty.
    void removeCreated() const noexcept;

    // Puts everything written on the folder's file system on disk: one sync
    // for many files written without their own. Throws EWriteError.
    void sync() const;

    // Removes the temporaries that dead processes left in the folder (see
    // removeStaleTemporaries), the first time it is called: a writer of many
    // files asks before each.
    void sweepStaleTemporaries() const;

private:
    Folder(int fd, std::string path, std::vector<std::string> created);

    int fd_;
    std::string path_;
    std::vector<std::string> created_;  // outermost first
    mutable bool swept_ = false;
};

}  // namespace palcut::fs
