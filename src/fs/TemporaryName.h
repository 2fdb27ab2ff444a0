#pragma once

#include <string_view>

namespace palcut::fs {

// The name a temporary file has in its target's folder while it needs one:
// throughout the write where the file system has no unnamed files, and for
// the moment between naming an unnamed file and renaming it over an existing
// target. Names are short (".palcut-" and 12 random characters ".tmp"), so a
// target's name may be as long as the system allows.
//
// Every name held is kept where removeTemporariesNow() can reach it from a
// signal handler. A process killed outright (SIGKILL) leaves its names behind:
// nothing removes them later, since a file of that name in a shared folder may
// as well be another user's, or one of palcut's own outputs displaced by a
// replacing run.
class TemporaryName {
public:
    TemporaryName() = default;
    TemporaryName(TemporaryName&& other) noexcept;
    TemporaryName& operator=(TemporaryName&& other) noexcept;
    ~TemporaryName();  // removes the name unless released

    // A new empty file under a fresh name in the folder; its descriptor,
    // open for writing, is returned in `fd`. Returns an empty TemporaryName
    // with errno set when the file cannot be made.
    static TemporaryName create(int folder, int& fd);

    // Gives the open unnamed file `fd` a fresh name in the folder. Returns an
    // empty TemporaryName with errno set when it cannot.
    static TemporaryName link(int folder, int fd);

    // Gives the file under `name` in the folder a second, fresh name (a hard
    // link). Returns an empty TemporaryName with errno set when it cannot.
    static TemporaryName linkName(int folder, const char* name);

    explicit operator bool() const { return slot_ >= 0; }
    const char* name() const;

    // The name has been renamed away: nothing is left to remove.
    void release() noexcept;

    // Removes the name now, with whatever it holds unless that is linked
    // elsewhere too.
    void remove() noexcept;

private:
    explicit TemporaryName(int slot) : slot_(slot) {}
    // A fresh name made by makeLink(name), which returns 0 or -1 with errno.
    template <typename MakeLink>
    static TemporaryName linkUnder(int folder, MakeLink makeLink);

    int slot_ = -1;
};

// Gives the open file `fd` (an unnamed one too) the name `name` in the
// folder. Returns 0, or -1 with errno (EEXIST when the name is taken).
int linkOpenFile(int fd, int folder, const char* name);

// Removes every temporary name this process holds. Async-signal-safe: meant
// for a handler that ends the process.
void removeTemporariesNow() noexcept;

// Whether a name has the form of a temporary name (".palcut-" and 12
// characters ".tmp"); no output may take such a name.
bool isTemporaryName(std::string_view name);

}  // namespace palcut::fs
