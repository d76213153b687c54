/*
 * Turns raw file-name bytes into display text. A quick scan sends plain printable ASCII through
 * one Latin-1 conversion. Anything else is walked one sequence at a time with SequenceLength,
 * which decodes one well-formed UTF-8 character or reports none. Bytes that start no valid
 * sequence become "\xNN" one by one, and decoded control characters move to their visible symbols.
 */
#include "models/DisplayText.h"

#include <cstdint>

namespace
{

// The length of the well-formed UTF-8 sequence at text[i], or 0 when there is none.
std::size_t SequenceLength(std::string_view text, std::size_t i, char32_t& codePoint)
{
    const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    // Lead bytes 0xC0 and 0xC1 could only start overlong two-byte forms, and 0xF5 and above only
    // values past U+10FFFF, so they fall to the else branch and give 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is not decoded; the caller then escapes only the
    // lead byte and tries again at the next one.
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80)
            return 0;
        // Example: E2 82 AC starts with value 0x2, becomes 0x82, then 0x20AC, which is not below
        // the minimum 0x800, so the length is 3.
        value = (value << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not well formed.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    codePoint = value;
    return length;
}

} // namespace

QString DisplayFileName(std::string_view bytes)
{
    // Most names are plain printable ASCII: one pass to tell, one conversion.
    bool plain = true;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes, DEL and every byte from 0x80 up take the slow path, since each needs a
        // changed rendering.
        if (byte < 0x20 || byte >= 0x7F) {
            plain = false;
            break;
        }
    }
    if (plain)
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));

    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    std::size_t i = 0;
    while (i < bytes.size()) {
        char32_t codePoint = 0;
        const std::size_t length = SequenceLength(bytes, i, codePoint);
        if (length == 0) {
            static const char hex[] = "0123456789ABCDEF";
            const auto byte = static_cast<unsigned char>(bytes[i]);
            text += QLatin1String("\\x");
            text += QLatin1Char(hex[byte >> 4]);
            text += QLatin1Char(hex[byte & 0x0F]);
            ++i;
            continue;
        }
        // Example: a newline 0x0A becomes U+240A and DEL becomes U+2421, each still one character,
        // so the name keeps to one line.
        if (codePoint < 0x20)
            codePoint += 0x2400;
        else if (codePoint == 0x7F)
            codePoint = 0x2421;
        const char32_t one[1] = {codePoint};
        text += QString::fromUcs4(one, 1);
        i += length;
    }
    return text;
}
