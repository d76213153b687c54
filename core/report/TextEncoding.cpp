#include "report/TextEncoding.h"

#include <cstdint>
#include <cstring>

namespace {

// Length of the valid UTF-8 sequence starting at bytes[i], or 0 when it is not one. Overlong forms,
// surrogates and code points above U+10FFFF are rejected, as a strict decoder would.
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t i)
{
    const auto byteAt = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byteAt(i);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > bytes.size())
        return 0;
    if (byteAt(i + 1) < low || byteAt(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (byteAt(i + k) < 0x80 || byteAt(i + k) > 0xBF)
            return 0;
    }
    return length;
}

// Whether a byte is shown as it is: printable ASCII other than the backslash.
bool IsPlainByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x7F && byte != '\\';
}

// Where the run of plain bytes that starts at `i` ends. Reports copy megabytes of paths, nearly all of them plain,
// so eight bytes are tested at once: a word passes when none of its bytes is below 0x20, at or above 0x7F, or a
// backslash (each test is exact for the word as a whole).
std::size_t PlainRunEnd(std::string_view bytes, std::size_t i)
{
    constexpr std::uint64_t Ones = 0x0101010101010101ULL;
    constexpr std::uint64_t Highs = 0x8080808080808080ULL;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + i, 8);
        const std::uint64_t control = (word - Ones * 0x20) & ~word & Highs;
        const std::uint64_t deleteOrHigh = ((word + Ones) | word) & Highs;
        const std::uint64_t backslashes = word ^ (Ones * static_cast<unsigned char>('\\'));
        const std::uint64_t backslash = (backslashes - Ones) & ~backslashes & Highs;
        if ((control | deleteOrHigh | backslash) != 0)
            break;
    }
    while (i < bytes.size() && IsPlainByte(bytes[i]))
        ++i;
    return i;
}

} // namespace

bool IsValidUtf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = Utf8SequenceLength(bytes, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string ToDisplayUtf8(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = Utf8SequenceLength(bytes, i);
        if (length == 0) {
            text += "\xEF\xBF\xBD";
            ++i;
        } else {
            text.append(bytes.substr(i, length));
            i += length;
        }
    }
    return text;
}

std::string ToHex(std::string_view bytes)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        hex += Digits[byte >> 4];
        hex += Digits[byte & 0x0F];
    }
    return hex;
}

std::string JsonQuote(std::string_view utf8)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string quoted;
    quoted.reserve(utf8.size() + 2);
    quoted += '"';
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                quoted += "\\u00";
                quoted += Digits[byte >> 4];
                quoted += Digits[byte & 0x0F];
            } else {
                quoted += c;
            }
        }
    }
    quoted += '"';
    return quoted;
}

std::string EscapeForTerminal(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    AppendEscapedForTerminal(text, bytes);
    return text;
}

void AppendEscapedForTerminal(std::string& text, std::string_view bytes)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    const auto putHex = [&text](unsigned char byte) {
        text += "\\x";
        text.push_back(Digits[byte >> 4]);
        text.push_back(Digits[byte & 0x0F]);
    };
    // Nearly every path is printable ASCII: such runs are copied whole, without the per-byte decoding.
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t runEnd = PlainRunEnd(bytes, i);
        if (runEnd > i) {
            text.append(bytes.substr(i, runEnd - i));
            i = runEnd;
            continue;
        }
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = Utf8SequenceLength(bytes, i);
        if (length == 1) {
            if (byte == '\\')
                text += "\\\\";
            else if (byte == '\n')
                text += "\\n";
            else if (byte == '\t')
                text += "\\t";
            else if (byte == '\r')
                text += "\\r";
            else if (byte < 0x20 || byte == 0x7F)
                putHex(byte);
            else
                text.push_back(static_cast<char>(byte));
            ++i;
        } else if (length == 0 || (length == 2 && byte == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) < 0xA0)) {
            // Bytes that are not UTF-8, and the C1 controls U+0080..U+009F, which terminals obey as commands.
            const std::size_t count = length == 0 ? 1 : 2;
            for (std::size_t k = 0; k < count; ++k)
                putHex(static_cast<unsigned char>(bytes[i + k]));
            i += count;
        } else {
            text.append(bytes.substr(i, length));
            i += length;
        }
    }
}

std::size_t CodePointCount(std::string_view utf8)
{
    std::size_t count = 0;
    for (const char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

std::string KeepLastCodePoints(std::string_view utf8, std::size_t count)
{
    std::size_t start = utf8.size();
    std::size_t kept = 0;
    while (start > 0 && kept < count) {
        --start;
        if ((static_cast<unsigned char>(utf8[start]) & 0xC0) != 0x80)
            ++kept;
    }
    return std::string(utf8.substr(start));
}
