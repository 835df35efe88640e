// A full disk for a test: a small tmpfs mounted on a fresh folder in a mount
// namespace of the test process's own, which the servers it starts share.
// Where the system lets the test mount nothing, the disk is unavailable and
// the test skips.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace robotenv::test {

class SmallDisk {
  public:
    explicit SmallDisk(const std::string& size = "64k") {
        std::string pattern = (std::filesystem::temp_directory_path() / "disk-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
        mounted_ = OwnMountNamespace() &&
                   ::mount("none", path.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_)
            ::umount2(path.c_str(), MNT_DETACH);
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool available() const { return mounted_; }
    std::string operator/(const std::string& name) const { return (path / name).string(); }

    // Takes every byte left with a file of its own.
    void fill() const {
        const int fd = ::open((path / ".filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        const std::string block(4096, 'x');
        for (std::size_t size = block.size(); size > 0; size /= 2)
            while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
            }
        ::close(fd);
    }

    std::filesystem::path path;

  private:
    // Mounts made from here on are the test process's and its children's.
    static bool OwnMountNamespace() {
        if (::unshare(CLONE_NEWNS) != 0 && !AsRootOfOwnUserNamespace())
            return false;
        return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }

    // Without the privilege to mount, a user namespace gives it, where the
    // system allows one.
    static bool AsRootOfOwnUserNamespace() {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        return true;
    }

    bool mounted_ = false;
};

} // namespace robotenv::test
