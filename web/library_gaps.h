// What the C++ library of Debian's emscripten lacks: std::bit_cast, and the
// floating-point std::to_chars and std::from_chars, with the standard's
// results: the shortest
// digits that read back as the value (the correctly rounded ones of that
// length), written fixed or scientific as the standard picks (fixed when not
// longer), and the scientific form of a given precision. Forced into every
// file of the browser build (CMakeLists.txt); the native build uses its
// library's own.
#pragma once

#include <cerrno>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace koru::charconv_floating {

// The shortest scientific digits of v ("d.ddde+XX" from printf) that read
// back as the same value in type T.
template <class T>
inline std::string shortestScientific(T v) {
    char buf[64];
    for (int precision = 0; precision < 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision, double(v));
        if (T(std::strtod(buf, nullptr)) == v) return buf;
    }
    std::snprintf(buf, sizeof buf, "%.17e", double(v));
    return buf;
}

inline std::to_chars_result put(char* first, char* last, const std::string& text) {
    if (last - first < std::ptrdiff_t(text.size())) return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc{}};
}

inline bool special(double v, std::string& text) {
    if (v != v) text = std::signbit(v) ? "-nan" : "nan";
    else if (v == __builtin_inf()) text = "inf";
    else if (v == -__builtin_inf()) text = "-inf";
    else return false;
    return true;
}

// The shortest form: scientific from printf, or the same digits fixed when
// that is not longer.
template <class T>
inline std::to_chars_result shortest(char* first, char* last, T v, bool scientificOnly) {
    std::string text;
    if (special(double(v), text)) return put(first, last, text);
    const std::string sci = shortestScientific(v);
    if (scientificOnly) return put(first, last, sci);
    const bool negative = sci[0] == '-';
    const size_t e = sci.find('e');
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < e; ++i)
        if (sci[i] != '.') digits += sci[i];
    const int exponent = std::atoi(sci.c_str() + e + 1);
    const int n = int(digits.size());
    std::string fixed = negative ? "-" : "";
    if (exponent >= n - 1) {
        fixed += digits + std::string(size_t(exponent - n + 1), '0');
    } else if (exponent >= 0) {
        fixed += digits.substr(0, size_t(exponent + 1)) + "." + digits.substr(size_t(exponent + 1));
    } else {
        fixed += "0." + std::string(size_t(-exponent - 1), '0') + digits;
    }
    return put(first, last, fixed.size() <= sci.size() ? fixed : sci);
}

inline std::to_chars_result scientific(char* first, char* last, double v, int precision) {
    std::string text;
    if (special(v, text)) return put(first, last, text);
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*e", precision, v);
    return put(first, last, buf);
}

template <class T>
inline std::from_chars_result parse(const char* first, const char* last, T& value) {
    // No leading blank or plus sign, no hexadecimal (as from_chars).
    if (first == last || *first == '\0' || !std::strchr("-.0123456789iInN", *first))
        return {first, std::errc::invalid_argument};
    const char* digitsAt = first + (*first == '-' ? 1 : 0);
    if (digitsAt == last || *digitsAt == '+' || *digitsAt == ' ') return {first, std::errc::invalid_argument};
    if (last - digitsAt > 1 && digitsAt[0] == '0' && (digitsAt[1] == 'x' || digitsAt[1] == 'X')) {
        value = T(0);  // "0x..." reads as the 0 before the x
        return {digitsAt + 1, std::errc{}};
    }
    const std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* ptr = first + (end - text.c_str());
    if (errno == ERANGE && (v == __builtin_inf() || v == -__builtin_inf() || v == 0)) return {ptr, std::errc::result_out_of_range};
    value = T(v);
    return {ptr, std::errc{}};
}

}  // namespace koru::charconv_floating

namespace std {

#ifndef __cpp_lib_bit_cast
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
#endif

inline to_chars_result to_chars(char* first, char* last, double v) {
    return koru::charconv_floating::shortest(first, last, v, false);
}
inline to_chars_result to_chars(char* first, char* last, float v) {
    return koru::charconv_floating::shortest(first, last, v, false);
}
inline to_chars_result to_chars(char* first, char* last, double v, chars_format format) {
    return koru::charconv_floating::shortest(first, last, v, format == chars_format::scientific);
}
inline to_chars_result to_chars(char* first, char* last, double v, chars_format format, int precision) {
    return koru::charconv_floating::scientific(first, last, v, precision);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    return koru::charconv_floating::parse(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
    return koru::charconv_floating::parse(first, last, value);
}

}  // namespace std
