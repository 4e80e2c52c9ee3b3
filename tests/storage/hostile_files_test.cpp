// The settings and the saved game against what a hostile or broken system puts in
// their place: each situation is built in a folder of the test's own (device nodes
// included, so that a faulty save could only ever destroy the test's own node).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/default_random.h"
#include "storage/atomic_file.h"
#include "storage/ini_file.h"
#include "storage/results_log.h"
#include "storage/saved_game.h"
#include "storage/settings.h"
#include "temp_folder.h"
#include "testing/fake_clock.h"
#include "testing/seeded_series.h"

namespace {

using namespace storage;

using testing_support::freshBoard;
using testing_support::readBytes;
using testing_support::refusedIniWrite;
using testing_support::TempFolder;
using testing_support::writeBytes;

bool isFifo(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

bool isCharDevice(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

class HostileFiles : public ::testing::Test {
protected:
    TempFolder folder;
    std::string settingsPath = folder.file("tessarix.ini");
    std::string savedPath = folder.file("tessarix.cfg");
    engine::DefaultRandom rng{7};
    testing_support::FakeClock clock{45500.75};

    // What must hold for any file that is no regular file: reading gives the defaults
    // with a message and neither blocks nor reads it; saving refuses with the write
    // error text and leaves it as it was.
    void expectRefusedBothWays(const std::string& path, const std::string& why) {
        std::string refusal;
        const Settings s = readSettings(path, rng, &refusal);
        EXPECT_EQ(s.PlayerNo, 2);
        EXPECT_EQ(s.Intervall, 1);
        EXPECT_NE(refusal.find(path), std::string::npos) << refusal;
        EXPECT_NE(refusal.find(why), std::string::npos) << refusal;
        testing_support::expectWriteError([&] { writeSettings(path, Settings()); },
                                          refusedIniWrite(path));
        testing_support::expectWriteError([&] { clearInPlaying(path); }, refusedIniWrite(path));
        const LoadResult loaded = loadSavedGame(path, freshBoard(2), clock);
        EXPECT_FALSE(loaded.loaded);
        EXPECT_NE(loaded.message.find(why), std::string::npos) << loaded.message;
    }
};

TEST_F(HostileFiles, FifoInTheSettingsPlaceIsNeitherWaitedForNorReplaced) {
    ASSERT_EQ(::mkfifo(settingsPath.c_str(), 0644), 0);
    expectRefusedBothWays(settingsPath, "keine gewöhnliche Datei");
    EXPECT_TRUE(isFifo(settingsPath));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"tessarix.ini"});
}

TEST_F(HostileFiles, LinkToADeviceNodeIsNeitherReadNorReplaced) {
    // An endless device like /dev/zero, made here: the test never links a real one.
    const std::string device = folder.file("zero");
    if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 5)) != 0)
        GTEST_SKIP() << "no right to make a device node here";
    std::filesystem::create_symlink(device, settingsPath);
    expectRefusedBothWays(settingsPath, "keine gewöhnliche Datei");
    EXPECT_TRUE(std::filesystem::is_symlink(settingsPath));
    EXPECT_TRUE(isCharDevice(device));
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"tessarix.ini", "zero"}));
}

TEST_F(HostileFiles, FileFarLargerThanAnySettingsIsRefusedUnread) {
    {
        const int fd = ::open(settingsPath.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kMaxFileSize) + 1), 0);  // sparse
        ::close(fd);
    }
    expectRefusedBothWays(settingsPath, "größer als 16 MB");
    EXPECT_EQ(std::filesystem::file_size(settingsPath), kMaxFileSize + 1);
}

// Runs `write` in a child process limited to files of 1 kB, where a write beyond the
// limit raises SIGXFSZ unless the writer ignores it. The child's exit status: 0 when
// the write failed with the expected WriteError text, 11 for another text, 12 when the
// write went through.
int writeUnderFileSizeLimit(const std::function<void()>& write, const std::string& expected) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        const rlimit limit{1024, 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
        try {
            write();
        } catch (const WriteError& e) {
            ::_exit(std::string(e.what()) == expected ? 0 : 11);
        }
        ::_exit(12);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    if (WIFSIGNALED(status)) return 1000 + WTERMSIG(status);  // e.g. 1025: SIGXFSZ
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(HostileFiles, FileSizeLimitFailsTheSaveInsteadOfKillingTheProgram) {
    const std::string before = "[Games]\nNo=7\n";
    writeBytes(settingsPath, before);
    // The whole settings file needs some four kilobytes.
    EXPECT_EQ(writeUnderFileSizeLimit([&] { writeSettings(settingsPath, Settings()); },
                                      refusedIniWrite(settingsPath)),
              0);
    EXPECT_EQ(readBytes(settingsPath), before);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"tessarix.ini"});
}

TEST_F(HostileFiles, FileSizeLimitFailsTheLogAppendInsteadOfKillingTheProgram) {
    // The log may be the first file a process writes, before any settings save.
    const std::string logPath = folder.file("tessarix.log");
    EXPECT_EQ(
        writeUnderFileSizeLimit([&] { appendResultsLog(logPath, std::string(4096, 'x')); },
                                "Die Ergebnisdatei " + logPath + " kann nicht geschrieben werden"),
        0);
}

TEST_F(HostileFiles, ByteOrderMarkIsNoPartOfTheFirstSectionAndStaysOnSaving) {
    // UTF-8 with a mark, and one Windows-1252 byte (ü) further on.
    writeBytes(settingsPath,
               "\xEF\xBB\xBF[Timer]\r\nIntervall=250\r\n[Player]\r\nNo=3\r\nName1=J\xFCrgen\r\n");
    const Settings s = readSettings(settingsPath, rng);
    EXPECT_EQ(s.Intervall, 250);
    EXPECT_EQ(s.PlayerNo, 3);
    EXPECT_EQ(s.PlayerNames[1], "Jürgen");
    writeSettings(settingsPath, s);
    const std::string saved = readBytes(settingsPath);
    EXPECT_TRUE(saved.starts_with("\xEF\xBB\xBF[Timer]\r\nIntervall=250\r\n")) << saved;
    EXPECT_EQ(saved.find("[Timer]", 4), std::string::npos) << saved;
    EXPECT_EQ(readSettings(settingsPath, rng).PlayerNames[1], "Jürgen");
}

TEST_F(HostileFiles, SaveRemovesOnlyTheTemporariesThatKilledSavesLeftBehind) {
    writeBytes(settingsPath, "[Games]\nNo=7\n");
    // A process id that runs no process: the highest one the system can give out.
    const long deadPid = 4194304 + 1;
    const std::string stale = "tessarix.ini.~" + std::to_string(deadPid) + "-0.tmp";
    const std::string live = "tessarix.ini.~1-3.tmp";  // init always runs
    const std::string others[] = {"tessarix.ini.~x-1.tmp",
                                  "tessarix.cfg.~" + std::to_string(deadPid) + "-1.tmp",
                                  "tessarix.ini.tmp"};
    writeBytes(folder.file(stale), "half a save");
    writeBytes(folder.file(live), "a save under way");
    for (const std::string& other : others) writeBytes(folder.file(other), "not ours");
    clearInPlaying(settingsPath);
    auto entries = folder.entries();
    EXPECT_EQ(std::count(entries.begin(), entries.end(), stale), 0);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), live), 1);
    for (const std::string& other : others)
        EXPECT_EQ(std::count(entries.begin(), entries.end(), other), 1) << other;
    EXPECT_EQ(entries.size(), 5u);
}

}  // namespace
