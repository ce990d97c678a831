// The tools' option values: the whole text must be one number in range, and a
// refusal names the tool, the option and the text it was given.
#include "tools/options.h"
#include <gtest/gtest.h>
#include <string>

// Runs tables of texts through option_int and option_number with stderr captured, then checks the
// returned bool, the output variable and the message together. The output starts at -42, outside
// both ranges, so a refusal that still wrote to it would show.
TEST(Options, WholeNumbersInRange) {
    struct Case {
        const char *text;
        bool ok;
        // Compared only when ok is true; the 0 in refused rows is filler.
        int32_t value;
    } cases[] = {
        {"0", true, 0},       {"100000", true, 100000},
        {"+7", true, 7},      {"-1", false, 0},
        {"100001", false, 0}, {"", false, 0},
        {"12x", false, 0},    {"1.5", false, 0},
        {"x", false, 0},      {"99999999999999999999", false, 0},
        {" 5", true, 5},      {"5 ", false, 0},
    };
    for (const Case &c : cases) {
        int32_t out = -42;
        ::testing::internal::CaptureStderr();
        // Both ends are in range: 0 and 100000 pass, -1 and 100001 do not. A leading blank is
        // accepted, a trailing one is not.
        bool ok = option_int("tool", "--opt", c.text, 0, 100000, "a whole number from 0", &out);
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok, c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(out, c.value) << c.text;
            EXPECT_EQ(err, "");
        } else {
            EXPECT_EQ(out, -42) << "a refused value leaves the old one: " << c.text;
            EXPECT_EQ(err, std::string("tool: --opt needs a whole number from 0, not ") + c.text + "\n");
        }
    }
}

TEST(Options, NumbersWithAnOpenOrClosedLowerBound) {
    struct Case {
        const char *text;
        // True excludes the lower bound itself, so "0" is refused with it and accepted without.
        bool above_lo;
        bool ok;
    } cases[] = {
        {"0", true, false},       {"0", false, true},   {"1e-3", true, true},   {"86400", true, true},
        {"86400.5", true, false}, {"inf", true, false}, {"nan", true, false},   {"-0.5", false, false},
        {"2.5s", true, false},    {"", false, false},   {"1e999", true, false},
    };
    for (const Case &c : cases) {
        double out = -42.0;
        ::testing::internal::CaptureStderr();
        // nan compares false with both bounds, so a check for below or above the range alone would
        // let it through; 1e999 is too large for a double.
        bool ok = option_number("tool", "--len", c.text, 0.0, 86400.0, c.above_lo, "a length", &out);
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok, c.ok) << '"' << c.text << "\" above_lo " << c.above_lo;
        EXPECT_EQ(err.empty(), c.ok) << err;
        if (!c.ok) {
            EXPECT_EQ(err, std::string("tool: --len needs a length, not ") + c.text + "\n");
            EXPECT_EQ(out, -42.0);
        }
    }
}
