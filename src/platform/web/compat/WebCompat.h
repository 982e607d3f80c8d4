// What the browser's C library and C++ library (musl and libc++ 13 under
// Emscripten) lack of what the game uses, put in for the browser build only:
// every source there includes this first. Nothing here is used natively.
#pragma once

#ifdef __cplusplus

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// libc++ 13 has std::from_chars and std::to_chars only for integers. These
// give the same results for what the game writes and reads: the shortest text
// that reads back to the same value, and a parse that takes no leading space,
// no '+' and no hexadecimal.
namespace std {

namespace ink_web {

template <class T>
to_chars_result ShortestToChars(char* first, char* last, T value, int maxDigits) {
    char text[64];
    int length = 0;
    for (int digits = 1; digits <= maxDigits; ++digits) {
        length = std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (static_cast<T>(std::strtod(text, nullptr)) == value || value != value)
            break;
    }
    if (length < 0 || length > last - first)
        return {last, errc::value_too_large};
    std::memcpy(first, text, static_cast<size_t>(length));
    return {first + length, errc()};
}

template <class T>
from_chars_result ParseFloat(const char* first, const char* last, T& value) {
    if (first == last || std::isspace(static_cast<unsigned char>(*first)) || *first == '+')
        return {first, errc::invalid_argument};
    std::string text(first, last);
    // strtod would read "0x1p3" as hexadecimal; from_chars stops after the 0.
    const size_t sign = text[0] == '-' ? 1 : 0;
    if (text.size() > sign + 1 && text[sign] == '0' &&
        (text[sign + 1] == 'x' || text[sign + 1] == 'X'))
        text.resize(sign + 1);
    char* end = nullptr;
    errno = 0;
    // Straight to the type asked for: through a double would round twice.
    const T parsed = sizeof(T) == sizeof(float) ? static_cast<T>(std::strtof(text.c_str(), &end))
                                                : static_cast<T>(std::strtod(text.c_str(), &end));
    if (end == text.c_str())
        return {first, errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    // strtod also says ERANGE for a subnormal, which from_chars reads.
    if (errno == ERANGE && (parsed == 0 || parsed - parsed != 0))
        return {stop, errc::result_out_of_range};
    value = parsed;
    return {stop, errc()};
}

}  // namespace ink_web

inline to_chars_result to_chars(char* first, char* last, float value) {
    return ink_web::ShortestToChars(first, last, value, 9);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return ink_web::ShortestToChars(first, last, value, 17);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
    return ink_web::ParseFloat(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    return ink_web::ParseFloat(first, last, value);
}

}  // namespace std

#endif  // __cplusplus

// No renameat2 in musl: the settings store falls back to checking first.
#include <errno.h>
#include <fcntl.h>
#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
static inline int renameat2(int, const char*, int, const char*, unsigned) {
    errno = ENOSYS;
    return -1;
}
#endif
