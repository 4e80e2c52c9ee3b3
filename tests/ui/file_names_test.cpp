/*
 * Checks that deriveFileNames builds the settings, saved-game and log paths from the executable's
 * path, keeping its folder and changing only the extension.
 */
#include "ui/file_names.h"

#include <gtest/gtest.h>

namespace ui {

// Only the settings name is compared here. Taking the last dot of the whole path would cut
// /opt/tessarix-1.1/tessarix inside its folder and yield /opt/tessarix-1.ini.
TEST(FileNames, ExtensionAfterTheLastDotOfTheFileNameIsReplacedOrAppended) {
    struct Case {
        const char* executable;
        const char* settings;
    };
    const Case cases[] = {
        {"/opt/Spiele/sim.exe", "/opt/Spiele/sim.ini"},
        {"/opt/Spiele/sim", "/opt/Spiele/sim.ini"},                        // no extension: appended
        {"/opt/tessarix-1.1/tessarix", "/opt/tessarix-1.1/tessarix.ini"},  // dot in a folder
        {"/opt/a.b/sim.tar.gz", "/opt/a.b/sim.tar.ini"},  // only the last dot counts
        {"/opt/sim.", "/opt/sim.ini"},                    // empty extension
        {"/home/u/.tessarix", "/home/u/.tessarix.ini"},   // hidden file, no extension
        {"/home/u/.tessarix.bin", "/home/u/.tessarix.ini"},
        {"/sim", "/sim.ini"},
    };
    for (const auto& c : cases) EXPECT_EQ(deriveFileNames(c.executable).settings, c.settings);
}

// The executable has an extension, so each name replaces .exe instead of appending to it.
TEST(FileNames, AllThreeFilesLieNextToTheExecutable) {
    const FileNames names = deriveFileNames("/opt/Spiele/sim.exe");
    EXPECT_EQ(names.settings, "/opt/Spiele/sim.ini");
    EXPECT_EQ(names.savedGame, "/opt/Spiele/sim.cfg");
    EXPECT_EQ(names.resultsLog, "/opt/Spiele/sim.log");
}

}  // namespace ui
