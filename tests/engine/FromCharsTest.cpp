// The strtod reading that stands in for floating-point std::from_chars where a standard library
// lacks it: it must read every text exactly as from_chars does, bit for bit, so that traces and
// saved preferences do not depend on the platform.
#include "engine/core/FromChars.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace nc {
namespace {

template <class T>
void ExpectSameReading(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    T expected = T(-7);
    T actual = T(-7);
    const std::from_chars_result want = std::from_chars(first, last, expected);
    const std::from_chars_result got = FromCharsByStrtod(first, last, actual);
    EXPECT_EQ(got.ec, want.ec) << '"' << text << '"';
    EXPECT_EQ(got.ptr - first, want.ptr - first) << '"' << text << '"';
    if (want.ec == std::errc()) {
        if (expected != expected)
            EXPECT_NE(actual, actual) << '"' << text << '"';
        else
            EXPECT_EQ(std::memcmp(&expected, &actual, sizeof(T)), 0) << '"' << text << '"';
    }
}

TEST(FromChars, StrtodReadsEveryFormAsFromCharsDoes) {
    const char* texts[] = {
        "0", "-0", "1", "0.1", "1.5", "-2.25", "1e3", "1E-3", "2.5e+2", ".5", "5.", "007.5",
        "3.4028234663852886e38", "1.1754943508222875e-38", "4.9406564584124654e-324", "1.7976931348623157e308",
        "1e-400", "-1e-50", "1e400", "-1e39",
        "0.30000000000000004", "123456789012345678901234567890", "9007199254740993",
        "1.5x", "12abc", "1e", "1e+", "0x1p3", "0X10", "inf", "-inf", "infinity", "nan", "-nan",
        "", "-", "+1", " 1", "\t1", "abc", ".", "-.", "1..2", "1-2",
    };
    for (const char* text : texts) {
        ExpectSameReading<double>(text);
        ExpectSameReading<float>(text);
    }
}

// The preferences store writes a float's shortest text and reads it back as a double: every float
// must come back to the same bits.
TEST(FromChars, StrtodReadsShortestFloatTextsBackExactly) {
    std::mt19937 random(35);
    for (int i = 0; i < 20000; ++i) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        char text[32] = {};
        const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
        const std::string shortest(text, written.ptr);
        ExpectSameReading<double>(shortest);
        ExpectSameReading<float>(shortest);
    }
}

}  // namespace
}  // namespace nc
