#pragma once
// Full disks for tests: a tmpfs of a few kilobytes mounted on a fresh folder (needs root
// and the right to mount; a test skips with a clear message where that is missing), and a
// file-size limit for this process, which makes writes fail past a size anywhere.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "temp_folder.h"

namespace testing_support {

class SmallDisk {
public:
    explicit SmallDisk(std::size_t kilobytes) {
        const std::string options = "size=" + std::to_string(kilobytes) + "k";
        mounted_ = ::mount("tmpfs", folder_.file("").c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (!mounted_) reason_ = std::strerror(errno);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.file("").c_str(), MNT_DETACH);
    }

    bool mounted() const noexcept { return mounted_; }
    // Why the mount failed, for the skip message.
    const std::string& reason() const noexcept { return reason_; }
    std::string file(const std::string& name) const { return folder_.file(name); }
    // Fills the disk with one file until not a byte more fits.
    void fill(const std::string& name = "filler") const {
        std::FILE* f = std::fopen(file(name).c_str(), "wb");
        if (f == nullptr) return;
        std::setvbuf(f, nullptr, _IONBF, 0);
        const char byte = 'x';
        while (std::fwrite(&byte, 1, 1, f) == 1) {
        }
        std::fclose(f);
    }

private:
    TempFolder folder_;
    bool mounted_ = false;
    std::string reason_;
};

#define SKIP_UNLESS_MOUNTED(disk)                                                        \
    if (!(disk).mounted())                                                               \
    GTEST_SKIP() << "a small tmpfs cannot be mounted here (" << (disk).reason()          \
                 << "); the full-disk cases need root and the right to mount; the size-" \
                    "limit cases cover the same paths"

// Limits the size of files this process writes while it lives (SIGXFSZ is ignored by the
// writers, so a write past the limit fails with EFBIG: "File too large").
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &old_); }

private:
    rlimit old_{};
};

}  // namespace testing_support
