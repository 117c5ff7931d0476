// Reading numbers from text exactly and whatever the locale, on every standard library the game
// builds with: std::from_chars where the library has its floating-point form, strtod otherwise.
#pragma once

#include <cerrno>
#include <cmath>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>

namespace nc {

// std::from_chars' general format (an optional '-', digits with an optional point and exponent,
// "inf", "nan"; no space, no '+', no hexadecimal) read by strtod, which rounds correctly. The C
// library the browser build links reads a point whatever the locale, as from_chars does.
template <class T>
std::from_chars_result FromCharsByStrtod(const char* first, const char* last, T& value) {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
    const std::string all(first, last);
    // strtod would read "0x1p3" whole; from_chars reads its "0" and stops at the 'x'.
    const std::string text = all.substr(0, all.find_first_of("xX"));
    if (text.empty() || text[0] == '+' || text[0] == ' ' || (text[0] >= '\t' && text[0] <= '\r'))
        return {first, std::errc::invalid_argument};
    char* end = nullptr;
    errno = 0;
    T read = 0;
    if constexpr (std::is_same_v<T, float>)
        read = std::strtof(text.c_str(), &end);
    else
        read = std::strtod(text.c_str(), &end);
    const char* stop = first + (end - text.c_str());
    if (stop == first) return {first, std::errc::invalid_argument};
    // strtod reports a subnormal result as a range error too; from_chars gives it as read.
    if (errno == ERANGE && (read == 0 || std::isinf(read))) return {stop, std::errc::result_out_of_range};
    value = read;
    return {stop, std::errc()};
}

template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    if constexpr (std::is_floating_point_v<T>)
        return FromCharsByStrtod(first, last, value);
    else
        return std::from_chars(first, last, value);
#endif
}

}  // namespace nc
