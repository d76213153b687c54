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
