#include "report/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Utf8Case {
    const char* label;
    std::string bytes;
    bool valid;
    std::string display;
};

TEST(TextEncodingTest, Utf8ValidityAndDisplay)
{
    const std::string replacement = "\xEF\xBF\xBD";
    const Utf8Case cases[] = {
        {"empty", "", true, ""},
        {"ascii", "notes.txt", true, "notes.txt"},
        {"two-byte", "caf\xC3\xA9", true, "caf\xC3\xA9"},
        {"four-byte", "\xF0\x9F\x98\x80.png", true, "\xF0\x9F\x98\x80.png"},
        {"latin-1 byte", "caf\xE9.txt", false, "caf" + replacement + ".txt"},
        {"truncated sequence at end", "a\xE2\x82", false, "a" + replacement + replacement},
        {"overlong slash", "\xC0\xAF", false, replacement + replacement},
        {"surrogate", "\xED\xA0\x80", false, replacement + replacement + replacement},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false, replacement + replacement + replacement + replacement},
        {"lone continuation", "\x80x", false, replacement + "x"},
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid);
        EXPECT_EQ(ToDisplayUtf8(c.bytes), c.display);
        EXPECT_TRUE(IsValidUtf8(ToDisplayUtf8(c.bytes)));
    }
}

TEST(TextEncodingTest, HexKeepsEveryByte)
{
    EXPECT_EQ(ToHex(""), "");
    EXPECT_EQ(ToHex(std::string("a\xFF\x00z", 4)), "61ff007a");
}

TEST(TextEncodingTest, JsonQuoteEscapesControlAndQuoteCharacters)
{
    EXPECT_EQ(JsonQuote("plain"), "\"plain\"");
    EXPECT_EQ(JsonQuote("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(JsonQuote("line\nbreak\ttab\r"), "\"line\\nbreak\\ttab\\r\"");
    EXPECT_EQ(JsonQuote(std::string("\x01\x1f\x7f", 3)), "\"\\u0001\\u001f\\u007f\"");
    EXPECT_EQ(JsonQuote("caf\xC3\xA9"), "\"caf\xC3\xA9\"");
}

TEST(TextEncodingTest, TerminalTextKeepsEveryLineOneLineAndEveryByteVisible)
{
    struct Case {
        std::string bytes;
        std::string shown;
    };
    const Case cases[]{
        {"/home/ann/plain name.txt", "/home/ann/plain name.txt"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},         // UTF-8 stays as it is
        {"line\nbreak\ttab\rreturn", "line\\nbreak\\ttab\\rreturn"},      // no line can be split or forged
        {"back\\slash", "back\\\\slash"},                                // so "\n" in a name stays distinct
        {"\x1b[2Jcleared", "\\x1B[2Jcleared"},                           // terminal commands are shown, not obeyed
        {std::string("nul\x00" "del\x7f", 8), "nul\\x00del\\x7F"},
        {"c1 \xC2\x9B" "31m", "c1 \\xC2\\x9B31m"},                       // the 8-bit CSI as UTF-8
        {"no\xA0" "break \xC2\xA0", "no\\xA0break \xC2\xA0"},           // a stray byte, then a real U+00A0
        {"cut \xE2\x82", "cut \\xE2\\x82"},                              // a sequence cut short
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.shown);
        const std::string shown = EscapeForTerminal(test.bytes);
        EXPECT_EQ(shown, test.shown);
        EXPECT_TRUE(IsValidUtf8(shown));
    }
    EXPECT_EQ(CodePointCount("caf\xC3\xA9"), 4u);
    EXPECT_EQ(KeepLastCodePoints("/a/caf\xC3\xA9", 2), "f\xC3\xA9");
    EXPECT_EQ(KeepLastCodePoints("ab", 5), "ab");
}

// Plain runs are tested eight bytes at a time: a byte that must be escaped is caught at every place in a word and
// across the end of one, and the bytes at the edges of the plain range (space, tilde) pass as they are.
TEST(TextEncodingTest, EveryByteToEscapeIsCaughtWhereverItStandsInALongPlainRun)
{
    struct Case {
        std::string bytes;
        std::string shown;
    };
    const std::vector<Case> specials{
        {std::string(1, '\0'), "\\x00"}, {"\x1F", "\\x1F"},      {"\x7F", "\\x7F"},
        {"\\", "\\\\"},                 {"\n", "\\n"},              {"\x80", "\\x80"},
        {"\xFF", "\\xFF"},               {"\xC3\xA9", "\xC3\xA9"},    {" ", " "},
        {"~", "~"},
    };
    for (const Case& special : specials) {
        for (std::size_t at = 0; at <= 18; ++at) {
            const std::string before(at, 'a');
            const std::string after(20 - at, 'z');
            SCOPED_TRACE(special.shown + " at " + std::to_string(at));
            EXPECT_EQ(EscapeForTerminal(before + special.bytes + after), before + special.shown + after);
        }
    }
}

} // namespace
