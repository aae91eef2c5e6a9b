/*
 * Implements the ISO 9660 character-class tests, the space-padded text fields, the numbers stored
 * in both byte orders and the two date encodings. CopyPadded checks a text against one character
 * class, warns at the first character that fails, and then copies and pads the text anyway. The
 * number writers put the little-endian copy first and the big-endian copy directly after it. The
 * date writers fall back to an unset date or to the default time when a time cannot be converted.
 */
#include "iso9660_text.h"

#include <cstdio>
#include <cstring>

bool IsDChar(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsLevel2Char(unsigned char c) {
    return IsDChar(c) || (c >= 'a' && c <= 'z');
}

// The range 0x25-0x3F takes in the digits, so no separate digit test is needed.
bool IsAChar(unsigned char c) {
    return c == ' ' || c == '!' || c == '"' || (c >= 0x25 && c <= 0x3F) || (c >= 'A' && c <= 'Z') ||
           c == '_';
}

bool Is7BitChar(unsigned char c) {
    return c < 0x80;
}

void CopyPadded(CVcdLog& log, std::uint8_t* dst, const char* text, std::size_t width,
                IsoCharCheck check) {
    if (!text) text = "";
    const std::size_t len = std::strlen(text);
    // The scan only produces warnings. It stops at the first failing character, and the copy below
    // still writes the whole text, failing characters included.
    for (std::size_t i = 0; i < len; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int pos = static_cast<int>(i);
        if (check == IsoCharCheck::SevenBit && !Is7BitChar(c)) {
            log.Warn("string '%s' fails 7bit constraint (pos = %d)", text, pos);
            break;
        }
        if (check == IsoCharCheck::ACharacters && !IsAChar(c)) {
            log.Warn("string '%s' fails a-character constraint (pos = %d)", text, pos);
            break;
        }
        if (check == IsoCharCheck::DCharacters && !IsLevel2Char(c)) {
            log.Warn("string '%s' fails d-character constraint (pos = %d)", text, pos);
            break;
        }
    }
    if (len > width)
        log.Warn("string '%s' is getting truncated to %d characters", text,
                 static_cast<int>(width));
    // For example, "ABC" in a 5-byte field gives n = 3 and "ABC  ". A 40-character text in a
    // 32-byte field copies 32 bytes and adds no padding.
    const std::size_t n = len < width ? len : width;
    std::memcpy(dst, text, n);
    std::memset(dst + n, ' ', width - n);
}

void SetBoth16(std::uint8_t* p, std::uint16_t v) {
    support::StoreLE16(p, v);
    support::StoreBE16(p + 2, v);
}

void SetBoth32(std::uint8_t* p, std::uint32_t v) {
    support::StoreLE32(p, v);
    support::StoreBE32(p + 4, v);
}

std::uint32_t GetBoth32(CVcdLog& log, const std::uint8_t* p) {
    const std::uint32_t le = support::LoadLE32(p);
    if (le != support::LoadBE32(p + 4)) log.Warn("from_733: broken byte order");
    return le;
}

void SetVolumeDate(std::uint8_t* dst, std::time_t when) {
    std::tm t{};
    if (!gmtime_r(&when, &t)) {
        SetVolumeDateUnset(dst);
        return;
    }
    char digits[64];
    // Every field is zero-padded to its width, so a year such as 2024 gives "2024MMDD" followed by
    // eight '0' digits for the hour, minute, second and hundredths. Only a year longer than four
    // digits changes the length.
    std::snprintf(digits, sizeof digits, "%4.4d%2.2d%2.2d%2.2d%2.2d%2.2d%2.2d", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, 0, 0, 0, 0);
    if (std::strlen(digits) != 16) {
        // A year beyond 9999 does not fit the field.
        SetVolumeDateUnset(dst);
        return;
    }
    std::memcpy(dst, digits, 16);
    // The 17th byte is the GMT offset, kept at 0 for UTC.
    dst[16] = 0;
}

void SetVolumeDateUnset(std::uint8_t* dst) {
    std::memset(dst, '0', 16);
    dst[16] = 0;
}

void SetRecordDate(std::uint8_t* dst, std::int64_t time) {
    // A time of 0 selects the default date, and so does a time gmtime_r cannot convert.
    std::time_t when = static_cast<std::time_t>(time ? time : kIsoDefaultTime);
    std::tm t{};
    if (!gmtime_r(&when, &t)) {
        when = static_cast<std::time_t>(kIsoDefaultTime);
        gmtime_r(&when, &t);
    }
    // tm_year counts years since 1900, so 2024 is stored as 124. The byte holds the years 1900 to
    // 2155.
    dst[0] = static_cast<std::uint8_t>(t.tm_year);
    dst[1] = static_cast<std::uint8_t>(t.tm_mon + 1);
    dst[2] = static_cast<std::uint8_t>(t.tm_mday);
    dst[3] = static_cast<std::uint8_t>(t.tm_hour);
    dst[4] = static_cast<std::uint8_t>(t.tm_min);
    dst[5] = static_cast<std::uint8_t>(t.tm_sec);
    dst[6] = 0;
}
