/*
 * Checks the conversion between Windows-1252 and UTF-8 in both directions, and the test that tells
 * well-formed UTF-8 from other bytes.
 */
#include "storage/text_codec.h"

#include <gtest/gtest.h>

namespace {

using namespace storage;

// The way back must restore even the bytes to which Windows-1252 assigns no character, such as
// 0x81.
TEST(TextCodec, EveryWindows1252ByteSurvivesTheWayThroughUtf8) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = cp1252ToUtf8(all);
    EXPECT_TRUE(isValidUtf8(utf8));
    EXPECT_EQ(utf8ToCp1252(utf8), all);
    EXPECT_EQ(cp1252ToUtf8("J\xFCrgen \x80 \x93x\x94"), "Jürgen € “x”");
}

TEST(TextCodec, CharactersOutsideWindows1252BecomeOneQuestionMarkEach) {
    EXPECT_EQ(utf8ToCp1252("Züge Zufälliges €"), "Z\xFCge Zuf\xE4lliges \x80");
    // Counted by character, not by byte: the four-byte emoji gives a single question mark.
    EXPECT_EQ(utf8ToCp1252("日本 😀!"), "?? ?!");
    // The literal is split because the hex escape would otherwise take the b as another digit.
    EXPECT_EQ(utf8ToCp1252("a\xFF"
                           "b\xC3"),
              "a?b?");  // malformed bytes too
}

TEST(TextCodec, RecognisesOnlyWellFormedUtf8) {
    const std::pair<const char*, bool> cases[] = {
        {"", true},
        {"plain ascii", true},
        {"Z\xC3\xBCge", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xEF\xBB\xBF[Timer]", true},
        {"\xC3", false},              // cut short
        {"\xC3(", false},             // no continuation byte
        {"\xC0\x80", false},          // overlong
        {"\xE0\x80\xAF", false},      // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
        {"J\xFCrgen", false},         // Windows-1252
    };
    for (const auto& [text, valid] : cases) EXPECT_EQ(isValidUtf8(text), valid) << text;
}

}  // namespace
