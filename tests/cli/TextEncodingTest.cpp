/*
 * Tests the command-line text helpers: UTF-8 validation, display repair, hex dumping and JSON
 * quoting. Each invalid sequence in the table is shown to decode to a fixed number of U+FFFD
 * replacements. Every repaired string is then checked to be valid UTF-8 itself.
 */
#include "cli/TextEncoding.h"

#include <gtest/gtest.h>

namespace {

struct Utf8Case {
    const char* label;
    std::string bytes;
    bool valid;
    std::string display;
};

TEST(TextEncodingTest, Utf8ValidityAndDisplay)
{
    // U+FFFD encoded in UTF-8.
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
        // Whatever the input, the repaired string must pass the validator.
        EXPECT_TRUE(IsValidUtf8(ToDisplayUtf8(c.bytes)));
    }
}

TEST(TextEncodingTest, HexKeepsEveryByte)
{
    EXPECT_EQ(ToHex(""), "");
    // The 4-byte length keeps the NUL; each byte becomes two lowercase hex digits.
    EXPECT_EQ(ToHex(std::string("a\xFF\x00z", 4)), "61ff007a");
}

TEST(TextEncodingTest, JsonQuoteEscapesControlAndQuoteCharacters)
{
    EXPECT_EQ(JsonQuote("plain"), "\"plain\"");
    EXPECT_EQ(JsonQuote("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(JsonQuote("line\nbreak\ttab\r"), "\"line\\nbreak\\ttab\\r\"");
    EXPECT_EQ(JsonQuote(std::string("\x01\x1f\x7f", 3)), "\"\\u0001\\u001f\\u007f\"");
    // Valid multi-byte UTF-8 passes through unescaped.
    EXPECT_EQ(JsonQuote("caf\xC3\xA9"), "\"caf\xC3\xA9\"");
}

} // namespace
