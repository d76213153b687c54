#pragma once

#include <string>
#include <string_view>

// File names are raw bytes; JSON and terminals want UTF-8. These helpers keep both: a readable text with
// U+FFFD where the bytes are not UTF-8, and the exact bytes in hex for anyone who needs to name the file.
bool IsValidUtf8(std::string_view bytes);
std::string ToDisplayUtf8(std::string_view bytes);
std::string ToHex(std::string_view bytes);
// A JSON string literal (quotes included) of text that is already valid UTF-8.
std::string JsonQuote(std::string_view utf8);

// Text for a terminal or a line-based report, as valid UTF-8 in which every line is one line: a backslash
// becomes "\\", a line feed "\n", a tab "\t", a carriage return "\r", and every other control character
// (C0, DEL, C1) and every byte that is not part of valid UTF-8 becomes "\xHH", one per byte. Nothing in a file
// name can then split a report line, forge one, or send commands to the terminal, and the bytes can still be
// told apart.
std::string EscapeForTerminal(std::string_view bytes);
// The same, appended to `text`: a report of many lines need not make a string per line.
void AppendEscapedForTerminal(std::string& text, std::string_view bytes);

// For fitting valid UTF-8 into a terminal row.
std::size_t CodePointCount(std::string_view utf8);
std::string KeepLastCodePoints(std::string_view utf8, std::size_t count);
