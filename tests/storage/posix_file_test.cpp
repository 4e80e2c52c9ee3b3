/*
 * Checks on real pipes and /dev/null that a descriptor's owner closes it exactly once, and that
 * writeAll either delivers all bytes or reports failure.
 */
#include "storage/posix_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace {

using storage::FileDescriptor;

// F_GETFD fails on a number that is not open and changes nothing on one that is.
bool isOpenDescriptor(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(FileDescriptor, ClosesOnLeavingItsScopeAndOnlyOnce) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    {
        const FileDescriptor readEnd(pipeEnds[0]);
        FileDescriptor writeEnd(pipeEnds[1]);
        EXPECT_TRUE(writeEnd.close());
        EXPECT_FALSE(writeEnd.isOpen());
        EXPECT_TRUE(writeEnd.close()) << "a second close has nothing left to fail";
        EXPECT_FALSE(isOpenDescriptor(pipeEnds[1]));
        EXPECT_TRUE(isOpenDescriptor(pipeEnds[0]));
    }
    EXPECT_FALSE(isOpenDescriptor(pipeEnds[0]));
}

TEST(WriteAll, GetsEveryByteThroughAPipeThatTakesThemInParts) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const FileDescriptor readEnd(pipeEnds[0]);
    FileDescriptor writeEnd(pipeEnds[1]);
    // Far more than a pipe holds, so the writes come back partial until the reader drains.
    std::string bytes(1 << 20, '\0');
    // The pattern repeats every 251 bytes, which does not divide the reader's 4096, so a lost or
    // doubled block shows up in the comparison.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
    std::string received;
    std::thread reader([&] {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(readEnd.get(), buffer, sizeof buffer)) > 0)
            received.append(buffer, static_cast<std::size_t>(n));
    });
    const bool written = storage::writeAll(writeEnd.get(), bytes);
    // The reader's loop ends when read returns 0, and that needs the write end closed. Without
    // this line join would wait for ever.
    writeEnd.close();
    reader.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(received, bytes);
}

TEST(WriteAll, RefusedWriteReportsFailure) {
    const FileDescriptor readOnly(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(readOnly.isOpen());
    // The descriptor is open but only for reading, so the system refuses the write itself.
    EXPECT_FALSE(storage::writeAll(readOnly.get(), "x"));
}

}  // namespace
