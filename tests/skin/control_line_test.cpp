/*
 * Compares ParseControlLine with the sscanf format it imitates, first on a table of fixed lines
 * and then on random ones against sscanf itself. A line is a name up to the first comma, a flags
 * field up to the first digit, and up to eight numbers. Scanning stops at the first field that
 * does not match.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "skin/control_line.h"

namespace {

struct LineCase {
    const char* line;
    const char* name;
    const char* flags;
    // Fields matched, counted as sscanf does: name, flags, then the numbers, so 10 at most.
    int scanned;
    std::array<int, 8> values;
};

// Expected numbers, with the defaults that remain where the scan stopped early. D(1, 2) stands for
// a line whose third number was not read.
constexpr std::array<int, 8> D(int x = 0, int y = 0, int w = 0, int h = 0, int e1 = -32768,
                               int e2 = -32768, int e3 = -1, int e4 = -1) {
    return {x, y, w, h, e1, e2, e3, e4};
}

TEST(ControlLine, ScansLikeTheFormat) {
    // An empty field counts as no match: in "Close,300,8,20,20" the flags would be empty, so the
    // scan ends after the name with 1. In "P, 1 ,2,3,4" the space before the comma stops it after
    // the first number, at 3. A number too large for int is held at 2147483647.
    const LineCase cases[] = {
        {"Close, 300,8,20,20", "Close", " ", 6, D(300, 8, 20, 20)},
        {"Close,ONCE,300,8,20,20", "Close", "ONCE,", 6, D(300, 8, 20, 20)},
        {"Close,300,8,20,20", "Close", "", 1, D()},
        {"Close,,300, 8, 0, 20", "Close", ",", 6, D(300, 8, 0, 20)},
        {"S, 10,10,200,30,20", "S", " ", 7, D(10, 10, 200, 30, 20)},
        {"S, 10,10,200,30,20,-20", "S", " ", 8, D(10, 10, 200, 30, 20, -20)},
        {"T, 10,10,200,30,40,12,100,16", "T", " ", 10, D(10, 10, 200, 30, 40, 12, 100, 16)},
        // The minus of a negative x belongs to the flags field.
        {"N, -5,3,4,4", "N", " -", 6, D(5, 3, 4, 4)},
        {"N, 5,-3,4,4", "N", " ", 6, D(5, -3, 4, 4)},
        // A field that does not match stops the scan; the rest keep their defaults.
        {"P, 1,2,x3,4", "P", " ", 4, D(1, 2)},
        {"P, 1 ,2,3,4", "P", " ", 3, D(1)},
        {"P, 1,2,3,4,", "P", " ", 6, D(1, 2, 3, 4)},
        {"P, 1,2,3,4,5,6,7,8,9", "P", " ", 10, D(1, 2, 3, 4, 5, 6, 7, 8)},
        {",x 1,2,3,4", "", "", 0, D()},
        {"OnlyName", "OnlyName", "", 1, D()},
        {"Name,", "Name", "", 1, D()},
        {"Big, 99999999999,1,2,3", "Big", " ", 6, D(2147483647, 1, 2, 3)},
        {"Text Label ,ONCE, x 1,2,3,4", "Text Label ", "ONCE, x ", 6, D(1, 2, 3, 4)},
    };
    for (const LineCase& c : cases) {
        const ControlLine l = ParseControlLine(c.line);
        EXPECT_EQ(l.name, c.name) << c.line;
        EXPECT_EQ(l.flags, c.flags) << c.line;
        EXPECT_EQ(l.fieldsScanned, c.scanned) << c.line;
        EXPECT_EQ(l.values, c.values) << c.line;
    }
}

TEST(ControlLine, OnceNeedsTheComma) {
    // What counts is "ONCE," in capitals anywhere in the flags.
    EXPECT_TRUE(ParseControlLine("A,ONCE,1,1,1,1").IsOnce());
    EXPECT_TRUE(ParseControlLine("A, xONCE, 1,1,1,1").IsOnce());
    EXPECT_FALSE(ParseControlLine("A,ONCE 1,1,1,1").IsOnce());
    EXPECT_FALSE(ParseControlLine("A,once,1,1,1,1").IsOnce());
}

TEST(ControlLine, LongFieldsAreCut) {
    const std::string longName(1000, 'n');
    const std::string longFlags(1000, 'f');
    // The cut must not stop the scan: the rest of a long field is skipped and the four numbers are
    // still read.
    const ControlLine l = ParseControlLine(longName + "," + longFlags + "1,2,3,4");
    EXPECT_EQ(l.name.size(), ControlLine::kMaxField);
    EXPECT_EQ(l.flags.size(), ControlLine::kMaxField);
    EXPECT_EQ(l.values[3], 4);
}

}  // namespace

namespace {

// The scanner against the C library's own scan of the same format, on random lines made
// of the characters that matter.
TEST(ControlLine, AgreesWithTheCLibraryScan) {
    std::mt19937 rng(77);
    // Repeated commas make the drawn lines reach the number fields more often.
    const std::string alphabet = "0123456789,,,,- +\tONCEab";
    for (int round = 0; round < 20000; ++round) {
        std::string line;
        const int len = static_cast<int>(rng() % 40);
        for (int i = 0; i < len; ++i)
            line += alphabet[rng() % alphabet.size()];
        // Keep numbers short: overflow is where the C library's behaviour is undefined.
        bool longNumber = false;
        int run = 0;
        for (char ch : line) {
            run = (ch >= '0' && ch <= '9') ? run + 1 : 0;
            if (run > 6)
                longNumber = true;
        }
        if (longNumber)
            continue;

        // Lines are at most 39 characters, so neither field can overflow its buffer.
        char name[512] = {};
        char flags[512] = {};
        // Same defaults as the parser, since sscanf leaves the numbers it does not reach
        // untouched.
        int v[8] = {0, 0, 0, 0, -32768, -32768, -1, -1};
        const int n = std::sscanf(line.c_str(), "%[^,],%[^0-9]%d,%d,%d,%d,%d,%d,%d,%d", name, flags,
                                  &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]);
        const ControlLine l = ParseControlLine(line);
        // sscanf returns -1 on an empty line, where the parser counts 0.
        ASSERT_EQ(l.fieldsScanned, std::max(n, 0)) << "[" << line << "]";
        if (n >= 1) {
            ASSERT_EQ(l.name, name) << "[" << line << "]";
        }
        if (n >= 2) {
            ASSERT_EQ(l.flags, flags) << "[" << line << "]";
        }
        for (int i = 0; i < 8; ++i)
            ASSERT_EQ(l.values[i], v[i]) << "[" << line << "] " << i;
    }
}

}  // namespace
