/*
 * Pins down how an ini file is read, edited in place and replaced on disk. The tests write exact
 * bytes to a path in a temporary folder, act through IniFile or its Editor, and mostly compare the
 * raw bytes afterwards, so that line ends, blanks and encoding count as much as values. The later
 * tests turn to what surrounds the text: permissions, symbolic links, refused targets, and a
 * failure or process exit just before the new file takes the old one's place. Those last two work
 * through a hook set by a free function, which therefore outlives the fixture unless it is
 * cleared.
 */
#include "storage/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "storage/atomic_file.h"
#include "temp_folder.h"

namespace {

using namespace storage;

using testing_support::expectWriteError;
using testing_support::readBytes;
using testing_support::refusedIniWrite;
using testing_support::TempFolder;
using testing_support::writeBytes;

// A file as a user might leave it: comments, blank lines, odd letter case, blanks
// around names and values, hexadecimal colours, a line without "=", a key and a
// section standing twice, unknown keys, Windows line ends.
const std::string kHandWritten =
    "; Tessarix, edited by hand\r\n"
    "\r\n"
    "[timer]\r\n"
    "  INTERVALL =  -5  \r\n"
    "[Games]\r\n"
    "No=3\r\n"
    "No=7\r\n"
    "Placed = 5\r\n"
    "just a line without an equals sign\r\n"
    "Shown=yes\r\n"
    "Extra=keep me\r\n"
    "[ Player ]\r\n"
    "Color1=$FF00FF\r\n"
    "color2 = 0x00ff00\r\n"
    "Name1 = Anna Maria \r\n"
    "Name2=a=b\r\n"
    "Name3=\"quoted\" ; not a comment\r\n"
    ";Name4=commented out\r\n"
    "\r\n"
    "[Unknown]\r\n"
    "Key=1\r\n"
    "[games]\r\n"
    "InPlaying=1\r\n";

// GoogleTest builds a new fixture for each test, so none sees a file left by another. The order of
// the members matters: path is made from folder and ini from path, and C++ initialises members in
// the order of their declaration.
class IniFileTest : public ::testing::Test {
protected:
    TempFolder folder;
    std::string path = folder.file("tessarix.ini");
    IniFile ini{path};
};

TEST_F(IniFileTest, NamesMatchWithoutRegardToCaseOrBlanksAndValuesReadWhole) {
    writeBytes(path, kHandWritten);
    struct Case {
        const char* rule;
        const char* section;
        const char* key;
        const char* expected;  // the value as read, or "default" when there is none
    };
    const Case cases[] = {
        {"section and key in other cases, blanks around both", "Timer", "Intervall", "-5"},
        {"upper-case section, lower-case key", "GAMES", "no", "3"},
        {"section name with blanks inside the brackets", "Player", "Color1", "$FF00FF"},
        {"key with blanks around the equals sign", "Player", "COLOR2", "0x00ff00"},
        {"inner blank kept, outer ones dropped", "Player", "Name1", "Anna Maria"},
        {"an equals sign in the value", "Player", "Name2", "a=b"},
        {"quotes and a semicolon are part of the value", "Player", "Name3",
         "\"quoted\" ; not a comment"},
        {"an unknown key still reads", "Games", "Extra", "keep me"},
        {"commented-out key", "Player", "Name4", "default"},
        {"a line without an equals sign is no key", "Games", "just a line without an equals sign",
         "default"},
        {"missing section", "Missing", "Key", "default"},
    };
    // No value in the file is the word "default", so getting it back proves that nothing was
    // found. Each lookup calls read() anew.
    for (const Case& c : cases)
        EXPECT_EQ(ini.read().readString(c.section, c.key, "default"), c.expected) << c.rule;
}

TEST_F(IniFileTest, FirstOfTwoKeysOrSectionsCounts) {
    writeBytes(path, kHandWritten);
    // The fallback 1 differs from both 3 and 7, so the result tells which of the two lines was
    // used.
    EXPECT_EQ(ini.read().readInteger("Games", "No", 1), 3);
    // InPlaying stands only in the second [games]: the first section of a name is the one read.
    EXPECT_FALSE(ini.read().readBool("Games", "InPlaying", false));
}

TEST_F(IniFileTest, NumbersReadDecimalOrHexadecimalAndAnyOtherTextGivesTheDefault) {
    writeBytes(path, kHandWritten);
    EXPECT_EQ(ini.read().readInteger("Timer", "Intervall", 1), -5);
    EXPECT_EQ(ini.read().readInteger("Player", "Color1", 0), 0xFF00FF);
    EXPECT_EQ(ini.read().readInteger("Player", "Color2", 0), 0x00FF00);
    EXPECT_TRUE(ini.read().readBool("Games", "Placed", false));  // any number but 0 is true
    // Shown is asked with both defaults, here and on the next line. Getting each one back proves
    // that "yes" yields the caller's default and not a fixed answer.
    EXPECT_TRUE(ini.read().readBool("Games", "Shown", true));    // "yes" is no number
    EXPECT_FALSE(ini.read().readBool("Games", "Shown", false));
}

TEST_F(IniFileTest, WritesChangeOnlyTheirOwnLines) {
    writeBytes(path, kHandWritten);
    ini.writeInteger("Timer", "Intervall", 200);
    ini.writeInteger("games", "NO", 9);
    ini.writeString("Player", "Name9", "Neu");
    ini.writeBool("Title", "Flag", true);
    // Two values changed in place, a key added after the last entry of its section,
    // a section added at the end; every other byte as it was.
    std::string expected = kHandWritten;
    // Swaps the first occurrence of a text. The text must be there: find would otherwise return
    // npos, and std::string::replace would throw std::out_of_range.
    const auto replace = [&](const std::string& from, const std::string& to) {
        expected.replace(expected.find(from), from.size(), to);
    };
    replace("  INTERVALL =  -5  \r\n", "  INTERVALL =200\r\n");
    // The first No line changes and No=7 stays, so a write picks the same line that a read does.
    // The key also keeps the spelling of the file, although the write asked for "NO".
    replace("No=3\r\n", "No=9\r\n");
    // The commented-out Name4 is no entry, so the new key goes straight after Name3 and before
    // that comment.
    replace(";Name4", "Name9=Neu\r\n;Name4");
    // The added lines take the \r\n of the file, and a blank line sets the new section apart from
    // the one before.
    expected += "\r\n[Title]\r\nFlag=1\r\n";
    EXPECT_EQ(readBytes(path), expected);
}

// One write, with the whole file before and after it. An empty before stands for no file at all.
struct LayoutCase {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

TEST_F(IniFileTest, NewLinesFollowTheFileAndFitIntoItsLayout) {
    // New lines end as the file's own do, and with \n in a new file. A replaced value takes the
    // place of everything after the equals sign: "K = old value  " becomes "K =new", and " 2.5"
    // keeps its blank because that belongs to the value. A file with bytes that are not UTF-8 is
    // saved as UTF-8 throughout, so \xFC turns into \xC3\xBC even on a line the write did not ask
    // for. Each \r or \n inside a value becomes a blank, hence two between a and b.
    const LayoutCase cases[] = {
        {"new file", "", "A", "k", "v", "[A]\nk=v\n"},
        {"head without line end", "[A]", "A", "k", "v", "[A]\nk=v\n"},
        {"last line without end", "[A]\r\nx=1", "A", "k", "v", "[A]\r\nx=1\r\nk=v\r\n"},
        {"after the last entry", "[A]\nx=1\n\n[B]\ny=2\n", "A", "k", "v",
         "[A]\nx=1\nk=v\n\n[B]\ny=2\n"},
        {"section of comments only", "[A]\n; note\n", "A", "k", "v", "[A]\nk=v\n; note\n"},
        {"lines before any section", "x=1\n", "A", "x", "v", "x=1\n\n[A]\nx=v\n"},
        {"no second blank line", "[A]\nx=1\n\n", "B", "k", "v", "[A]\nx=1\n\n[B]\nk=v\n"},
        {"value replaced with the blanks around it", "[a]\nK = old value  \n", "A", "k", "new",
         "[a]\nK =new\n"},
        {"value with a leading blank gains none", "[A]\nT= 1.5\n", "A", "t", " 2.5",
         "[A]\nT= 2.5\n"},
        {"lone CR at the end kept on a replaced line", "[A]\nk=1\r", "A", "k", "2", "[A]\nk=2\r"},
        {"lone CR at the end ends the line before a new one", "[A]\nx=1\r", "A", "k", "v",
         "[A]\nx=1\r\nk=v\n"},
        {"lone CR at the end ends the line before a new section", "[A]\r\nx=1\r", "B", "k", "v",
         "[A]\r\nx=1\r\n\r\n[B]\r\nk=v\r\n"},
        {"empty value filled", "[A]\nk=\n", "A", "k", "v", "[A]\nk=v\n"},
        {"value emptied", "[A]\nk=v\n", "A", "k", "", "[A]\nk=\n"},
        {"line break in value", "", "A", "k", "a\r\nb", "[A]\nk=a  b\n"},
        {"byte-order mark kept", "\xEF\xBB\xBF[A]\nk=1\n", "A", "k", "2", "\xEF\xBB\xBF[A]\nk=2\n"},
        {"byte-order mark kept in a Windows-1252 file", "\xEF\xBB\xBF[A]\nk=1\nn=J\xFCrgen\n", "A",
         "k", "2", "\xEF\xBB\xBF[A]\nk=2\nn=J\xC3\xBCrgen\n"},
        {"Windows-1252 file saved as UTF-8", "[A]\nn=J\xFCrgen\n", "A", "k", "\xC3\x84",
         "[A]\nn=J\xC3\xBCrgen\nk=\xC3\x84\n"},
        {"value not UTF-8 taken as Windows-1252", "", "A", "k", "\xE4", "[A]\nk=\xC3\xA4\n"},
    };
    for (const LayoutCase& c : cases) {
        writeBytes(path, c.before);
        // Removes what writeBytes just made, so that the write below has to create the file
        // itself.
        if (c.before.empty()) std::filesystem::remove(path);
        ini.writeString(c.section, c.key, c.value);
        EXPECT_EQ(readBytes(path), c.after) << c.name;
    }
}

TEST_F(IniFileTest, Windows1252FileReadsAsUtf8) {
    // In Windows-1252 the byte FC is ü, EB is ë and 80 is €. None of them is valid UTF-8 where it
    // stands here. The 80 also tells Windows-1252 from Latin-1, which has a control character
    // there.
    writeBytes(path, "[Player]\r\nName1=J\xFCrgen\r\nName2=Zo\xEB \x80\r\n");
    EXPECT_EQ(ini.read().readString("Player", "Name1", ""), "Jürgen");
    EXPECT_EQ(ini.read().readString("Player", "Name2", ""), "Zoë €");
}

TEST_F(IniFileTest, TextValuesKeepAtMost1023Characters) {
    std::string ascii(2000, 'x');
    std::string umlauts;
    for (int i = 0; i < 2000; ++i) umlauts += "ä";
    writeBytes(path, "[A]\nascii=" + ascii + "\numlauts=" + umlauts + "\n");
    EXPECT_EQ(ini.read().readString("A", "ascii", ""), std::string(1023, 'x'));
    // The limit counts characters, not bytes: ä takes two bytes in UTF-8, so 1023 of them are 2046
    // bytes. A limit in bytes would stop after half as many and could split one.
    EXPECT_EQ(ini.read().readString("A", "umlauts", ""), umlauts.substr(0, 2 * 1023));
    // The caller's own default is cut by the same limit, from 2000 characters to 1023.
    EXPECT_EQ(ini.read().readString("A", "missing", ascii).size(), 1023u);
}

TEST_F(IniFileTest, ReadingNeverCreatesOrChangesAFile) {
    EXPECT_EQ(ini.read().readInteger("A", "k", 4), 4);
    EXPECT_EQ(ini.read().readString("A", "k", "d"), "d");
    // Both reads above ran without a file, and neither may leave an empty one behind.
    EXPECT_FALSE(std::filesystem::exists(path));
    std::filesystem::create_directory(path);  // a folder in the file's place reads as missing
    EXPECT_EQ(ini.read().readInteger("A", "k", 5), 5);
}

// Makes the same edits twice, once as single writes and once through one editor with a commit at
// the end. Equal bytes mean that batching changes neither the order nor the layout of the lines.
TEST_F(IniFileTest, OneEditorWritesTheSameBytesAsSeparateWrites) {
    const std::string batched = folder.file("batched.ini");
    writeBytes(path, kHandWritten);
    writeBytes(batched, kHandWritten);
    IniFile::Editor editor(batched);
    for (int round = 0; round < 3; ++round) {
        const std::string r = std::to_string(round);
        // Sends one edit to both files, so that the two sequences cannot drift apart. Numbers and
        // flags have setters of their own and are paired by hand below.
        const std::function<void(const char*, const std::string&, const std::string&)> both =
            [&](const char* section, const std::string& key, const std::string& value) {
                ini.writeString(section, key, value);
                editor.setString(section, key, value);
            };
        both("Games", "No", r);
        // Round 0 creates [Fresh] with Key0, while rounds 1 and 2 add Key1 and Key2 to the [Games]
        // already there. Later rounds thus work on lines that earlier ones inserted or moved.
        both(round == 0 ? "Fresh" : "Games", "Key" + r, "v" + r);
        both("player", "NAME1", "Anna " + r);
        both("Title", "Line" + r, "");
        both("Unknown", "Key", "x" + r);
        // Color0 is a new key, whereas Color1 and color2 replace the hexadecimal values with -1
        // and -2.
        ini.writeInteger("Player", "Color" + r, -round);
        editor.setInteger("Player", "Color" + r, -round);
        ini.writeBool("Games", "InPlaying", round % 2 != 0);
        editor.setBool("Games", "InPlaying", round % 2 != 0);
    }
    editor.commit();
    EXPECT_EQ(readBytes(batched), readBytes(path));
}

TEST_F(IniFileTest, KeepsThePermissionsOfTheFileItReplaces) {
    writeBytes(path, "[A]\nk=1\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // The write puts a new file in the place of the old one, and a new file starts with a mode of
    // its own, so 0640 has to be carried over.
    ini.writeInteger("A", "k", 2);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // st_mode also holds the file type; the mask 07777 leaves just the permission bits with
    // set-user, set-group and sticky.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(IniFileTest, WritingThroughALinkUpdatesTheLinkedFileAndKeepsTheLink) {
    const std::string linked = folder.file("elsewhere.ini");
    writeBytes(linked, "[A]\nk=1\n");
    std::filesystem::create_symlink(linked, path);
    ini.writeInteger("A", "k", 2);
    // A rename onto the link would turn it into a plain file and leave elsewhere.ini at k=1. The
    // two checks catch one half of that each.
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(readBytes(linked), "[A]\nk=2\n");
}

TEST_F(IniFileTest, RefusedWriteNamesThePathAndLeavesNoTrace) {
    const std::string inMissingFolder = folder.file("missing/tessarix.ini");
    const std::string folderInPlace = folder.file("taken.ini");
    std::filesystem::create_directory(folderInPlace);
    // Two ways to be refused: the parent folder does not exist, or a folder already has the file's
    // name. A direct write and an editor's commit must both report them.
    for (const std::string& target : {inMissingFolder, folderInPlace}) {
        expectWriteError([&] { IniFile(target).writeInteger("A", "k", 1); },
                         refusedIniWrite(target));
        EXPECT_THROW(IniFile::Editor(target).setInteger("A", "k", 1).commit(), WriteError);
    }
    // Only the folder made by the test may be left: no temporary file, and no "missing" folder
    // created on the way.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"taken.ini"});
}

class FailingRename : public IniFileTest {
protected:
    // Runs after a failed assertion too. A hook left in place would make the writes of later tests
    // in this process fail.
    void TearDown() override { setBeforeRenameHookForTesting(nullptr); }
};

TEST_F(FailingRename, FailureBeforeTheRenameLeavesTheOldFileWhole) {
    writeBytes(path, kHandWritten);
    setBeforeRenameHookForTesting(
        [](const std::string&) { throw std::runtime_error("power cut"); });
    // The hook throws std::runtime_error, yet the caller must see a WriteError, the one type that
    // code saving a file has to catch here.
    EXPECT_THROW(ini.writeString("Games", "No", "12"), WriteError);
    EXPECT_EQ(readBytes(path), kHandWritten);
    // The temporary file must be gone as well, not just the old one unharmed.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"tessarix.ini"});
}

using IniFileDeathTest = IniFileTest;

TEST_F(IniFileDeathTest, CrashBeforeTheRenameLeavesOldFileAndCompleteTemporary) {
    writeBytes(path, kHandWritten);
    // The statement runs in a child process, so its hook and its exit do not touch this one, while
    // the files it wrote stay for the checks below. _exit runs no destructors and no exit
    // handlers, so nothing can tidy up, much as in a real crash.
    EXPECT_EXIT(
        {
            setBeforeRenameHookForTesting([](const std::string&) { ::_exit(3); });
            ini.writeString("Games", "No", "12");
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(readBytes(path), kHandWritten);
    // The crash left the new file complete beside the old one.
    const auto entries = folder.entries();
    // Stops the test if there is no second entry, because entries[1] is read below.
    ASSERT_EQ(entries.size(), 2u);
    std::string expected = kHandWritten;
    expected.replace(expected.find("No=3"), 4, "No=12");
    // Takes the second entry as the temporary file, which counts on entries() listing tessarix.ini
    // first.
    EXPECT_EQ(readBytes(folder.file(entries[1])), expected);
}

}  // namespace
