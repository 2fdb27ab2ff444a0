#include "TemporaryName.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <sys/random.h>
#include <unistd.h>
#include <utility>

namespace palcut::fs {

namespace {

constexpr std::string_view Prefix = ".palcut-";
constexpr std::string_view Suffix = ".tmp";
constexpr std::size_t RandomChars = 12;
constexpr std::size_t NameLength = Prefix.size() + RandomChars + Suffix.size();

// Where the names live while held. A slot is claimed by one TemporaryName;
// its folder is set (>= 0) while the name may exist on disk, which is all a
// signal handler looks at.
struct Slot {
    std::atomic<bool> taken{false};
    std::atomic<int> folder{-1};
    char name[NameLength + 1] = {};
};
constexpr int SlotCount = 16;
Slot slots[SlotCount];

static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the slots");

int claimSlot()
{
    for (int i = 0; i < SlotCount; ++i) {
        bool expected = false;
        if (slots[i].taken.compare_exchange_strong(expected, true))
            return i;
    }
    return -1;
}

void freeSlot(int slot)
{
    slots[slot].folder.store(-1);
    slots[slot].taken.store(false);
}

// Random bytes for names, drawn from the kernel a few hundred at a time: a
// slice makes a name for every tile it replaces.
void randomBytes(unsigned char* out, std::size_t count)
{
    static std::mutex mutex;
    static unsigned char pool[256];
    static std::size_t used = sizeof pool;
    const std::lock_guard lock(mutex);
    if (used + count > sizeof pool) {
        if (::getrandom(pool, sizeof pool, 0) != static_cast<ssize_t>(sizeof pool)) {
            // Only the kernel's refusal brings us here; the clock is unique
            // enough when names are also created exclusively.
            auto seed = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
            for (unsigned char& byte : pool) {
                seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
                byte = static_cast<unsigned char>(seed >> 56);
            }
        }
        used = 0;
    }
    std::memcpy(out, pool + used, count);
    used += count;
}

void chooseName(char* name)
{
    static constexpr char Alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[RandomChars];
    randomBytes(random, sizeof random);
    std::memcpy(name, Prefix.data(), Prefix.size());
    for (std::size_t i = 0; i < RandomChars; ++i)
        name[Prefix.size() + i] = Alphabet[random[i] % (sizeof Alphabet - 1)];
    std::memcpy(name + Prefix.size() + RandomChars, Suffix.data(), Suffix.size());
    name[NameLength] = '\0';
}

// A claimed slot with a fresh name published for `folder`, or -1 with errno.
int publishFreshName(int folder)
{
    const int slot = claimSlot();
    if (slot < 0) {
        errno = EMFILE;
        return -1;
    }
    chooseName(slots[slot].name);
    // Published before the name exists, so that no moment is left in which a
    // signal could leave it behind.
    slots[slot].folder.store(folder);
    return slot;
}

void withdraw(int slot)
{
    const int saved = errno;
    freeSlot(slot);
    errno = saved;
}

}  // namespace

int linkOpenFile(int fd, int folder, const char* name)
{
    // The descriptor itself is linked where the kernel lets the file's opener
    // do so; older kernels want a privilege for it and say ENOENT (or EPERM)
    // without one. The path through /proc works for anyone, but looking it
    // up costs more, so it is used only once the other way has failed.
    static std::atomic<bool> byDescriptor{true};
    if (byDescriptor.load(std::memory_order_relaxed)) {
        if (::linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0)
            return 0;
        if (errno != ENOENT && errno != EPERM)
            return -1;
    }
    const std::string procPath = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, procPath.c_str(), folder, name, AT_SYMLINK_FOLLOW) != 0)
        return -1;
    byDescriptor.store(false, std::memory_order_relaxed);
    return 0;
}

TemporaryName::TemporaryName(TemporaryName&& other) noexcept : slot_(std::exchange(other.slot_, -1)) {}

TemporaryName& TemporaryName::operator=(TemporaryName&& other) noexcept
{
    if (this != &other) {
        remove();
        slot_ = std::exchange(other.slot_, -1);
    }
    return *this;
}

TemporaryName::~TemporaryName()
{
    remove();
}

void TemporaryName::remove() noexcept
{
    if (slot_ < 0)
        return;
    ::unlinkat(slots[slot_].folder.load(), slots[slot_].name, 0);
    release();
}

const char* TemporaryName::name() const
{
    return slot_ >= 0 ? slots[slot_].name : "";
}

void TemporaryName::release() noexcept
{
    if (slot_ >= 0)
        freeSlot(std::exchange(slot_, -1));
}

TemporaryName TemporaryName::create(int folder, int& fd)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int slot = publishFreshName(folder);
        if (slot < 0)
            return {};
        fd = ::openat(folder, slots[slot].name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0)
            return TemporaryName(slot);
        withdraw(slot);
        if (errno != EEXIST)
            return {};
    }
    errno = EEXIST;
    return {};
}

template <typename MakeLink>
TemporaryName TemporaryName::linkUnder(int folder, MakeLink makeLink)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int slot = publishFreshName(folder);
        if (slot < 0)
            return {};
        if (makeLink(slots[slot].name) == 0)
            return TemporaryName(slot);
        withdraw(slot);
        if (errno != EEXIST)
            return {};
    }
    errno = EEXIST;
    return {};
}

TemporaryName TemporaryName::link(int folder, int fd)
{
    return linkUnder(folder, [fd, folder](const char* name) { return linkOpenFile(fd, folder, name); });
}

TemporaryName TemporaryName::linkName(int folder, const char* name)
{
    return linkUnder(folder, [folder, name](const char* fresh) { return ::linkat(folder, name, folder, fresh, 0); });
}

bool isTemporaryName(std::string_view name)
{
    return name.size() == NameLength && name.starts_with(Prefix) && name.ends_with(Suffix);
}

void removeTemporariesNow() noexcept
{
    for (Slot& slot : slots) {
        const int folder = slot.folder.load();
        if (folder >= 0)
            ::unlinkat(folder, slot.name, 0);
    }
}

}  // namespace palcut::fs
