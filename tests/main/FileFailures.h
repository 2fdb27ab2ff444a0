#pragma once

#include <QString>

#include <cerrno>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

// Real file failures for window tests, made on the thread that runs the
// window (the thread's own capabilities and mounts, not the process's).

// While it lives, the superuser's right to pass over permission bits is set
// aside, so that a read-only folder refuses the superuser as it refuses
// anyone; for anyone else it changes nothing.
class PermissionsHold {
public:
    PermissionsHold()
    {
        if (::geteuid() != 0 || ::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct lessened[2] = {saved_[0], saved_[1]};
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            lessened[0].effective &= ~(1u << capability);
        dropped_ = ::syscall(SYS_capset, &header_, lessened) == 0;
    }
    PermissionsHold(const PermissionsHold&) = delete;
    PermissionsHold& operator=(const PermissionsHold&) = delete;
    ~PermissionsHold()
    {
        if (dropped_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    // Permission bits are in force: as anyone but the superuser, or as the
    // superuser without the right.
    bool holds() const { return ::geteuid() != 0 || dropped_; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};

// A file system of a few pages mounted on an empty folder while it lives, in
// a mount namespace of the calling thread's own: a full disk. Mounting needs
// the right to; mounted() says whether it was there.
class SmallDisk {
public:
    explicit SmallDisk(const QString& folder) : folder_(folder.toLocal8Bit())
    {
        static const bool ownMounts =
            ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        mounted_ = ownMounts && ::mount("palcut-test", folder_.constData(), "tmpfs", 0, "size=32k") == 0;
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(folder_.constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    QByteArray folder_;
    bool mounted_ = false;
};
