// Rounding and number formatting: the texts grids, bills and reports show.
#include "data/Numbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <ostream>

static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

struct RoundCase {
    double value;
    int decimals;
    double expected;
};

std::ostream& operator<<(std::ostream& os, const RoundCase& c)
{
    return os << "round(" << QString::number(c.value, 'g', 17).toStdString() << ", " << c.decimals << ")";
}

// Half away from zero on the decimal value the operator typed, not on its binary neighbour.
TEST(RoundByFormat, HalvesGoAwayFromZeroOnTheDecimalValue)
{
    const RoundCase cases[] = {
        {2.675, 2, 2.68},   // binary 2.67499999...
        {1.005, 2, 1.01},   // binary 1.00499999...
        {0.125, 2, 0.13},
        {-2.5, 0, -3},
        {2.5, 0, 3},
        {0.5, 0, 1},
        {-0.5, 0, -1},
        {-1.005, 2, -1.01},
        {1.0005, 3, 1.001},
        {9.995, 2, 10},     // carry into the integer part
        {99.5, 0, 100},
        {1.45, 1, 1.5},
        {1.44999, 1, 1.4},
        {0.285, 2, 0.29},
        {4.35 * 100, 0, 435}, // 434.99999999999994 is 435 to the operator
        {123456789012.345, 2, 123456789012.35},
        {12.3, 4, 12.3},    // fewer digits than asked for
        {7, 2, 7},
        {0, 2, 0},
        // Exact binary ties at the 16th significant digit: the 15 digits read go away from zero.
        {72260819595643.25, 2, 72260819595643.3},
        {625082137998348.5, 0, 625082137998349},
        {-625082137998348.5, 5, -625082137998349},
        {0.1000213623046875, 15, 0.100021362304688},
        // Around the switch to exponent form of the 15 digits.
        {0.000149999, 4, 0.0001},
        {0.00015, 4, 0.0002},
        {0.00004999, 4, 0},
        {999999999999999.4, 0, 999999999999999},
        {999999999999999.6, 0, 1e15},
    };
    for (const RoundCase& c : cases)
        EXPECT_EQ(RoundByFormat(c.value, c.decimals), c.expected) << c;
}

// RoundByFormat answers most values by arithmetic and most of the rest from digits on the stack;
// every value gives bit for bit (signed zeros too) what the formatted text itself gives.
TEST(RoundByFormat, EveryRouteGivesWhatTheFormattedTextGives)
{
    auto same = [](double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); };
    // Halves that only the decimal value decides, negatives, carries, large and tiny values, a
    // tie at the sixteenth digit, the edges of the arithmetic route (1e8 scaled, 8 decimals).
    const double fixed[] = {2.675, -2.675, 1.005, 0.125, 0.135, 1.115, 10.745, 99.995, -0.005, 0.0049999, 12345678.125,
                            1e9 + 0.5, 0, -0.0, 3.3333333, 43.0 / 4, 45.5 / 4, 99999999.5, 99999999.49, 0.123456785,
                            1.00000000000005, 5e-5, -1e-5, 1e15 + 0.5, 123456789012.345};
    for (int d = 0; d <= 9; ++d)
        for (double v : fixed)
            EXPECT_TRUE(same(RoundByFormat(v, d), RoundByFormatText(v, d))) << QString::number(v, 'g', 17).toStdString() << " at " << d;
    std::mt19937_64 gen(7);
    std::uniform_int_distribution<int> cents(-10000000, 10000000);
    std::uniform_real_distribution<double> any(-1e5, 1e5);
    std::uniform_real_distribution<double> exponent(-6, 12);
    for (int i = 0; i < 200000; ++i) {
        const double products[] = {cents(gen) / 100.0 * (cents(gen) % 1000) / 10.0, any(gen), cents(gen) / 1000.0, cents(gen) / 100.0 / 7,
                                   std::pow(10.0, exponent(gen)) * (i % 2 ? 1 : -1)};
        const int d = i % 9;
        for (double v : products)
            ASSERT_TRUE(same(RoundByFormat(v, d), RoundByFormatText(v, d))) << QString::number(v, 'g', 17).toStdString() << " at " << d;
    }
}

TEST(RoundByFormat, SmallNegativesBecomePlainZero)
{
    for (double v : {-0.004, -0.0049, -1e-9, -0.0}) {
        const double r = RoundByFormat(v, 2);
        EXPECT_EQ(r, 0.0) << v;
        EXPECT_FALSE(std::signbit(r)) << v; // would print as "-0"
    }
}

TEST(RoundByFormat, NonFiniteValuesPassThrough)
{
    EXPECT_TRUE(std::isnan(RoundByFormat(std::nan(""), 2)));
    EXPECT_EQ(RoundByFormat(INFINITY, 2), INFINITY);
}

// Halves to even, and a half only when the binary value really is one.
TEST(RoundHalfEven, HalvesGoToTheEvenNeighbourOfTheBinaryValue)
{
    const RoundCase cases[] = {
        {2.5, 0, 2},
        {3.5, 0, 4},
        {-2.5, 0, -2},
        {-3.5, 0, -4},
        {0.5, 0, 0},
        {1.5, 0, 2},
        {0.125, 2, 0.12},  // exactly a half in binary
        {0.375, 2, 0.38},
        {2.6, 0, 3},
        {2.4, 0, 2},
        // Below the half in binary although value * 100 rounds onto x.5:
        {2.675, 2, 2.67},
        {1.115, 2, 1.11},
        {6.015, 2, 6.01},
        {1.0005, 3, 1.0},
        // Above the half in binary:
        {8.345, 2, 8.35},
        {2.345, 2, 2.35},
        {1234.5678, 2, 1234.57},
        {0, 4, 0},
    };
    for (const RoundCase& c : cases)
        EXPECT_EQ(RoundHalfEven(c.value, c.decimals), c.expected) << c;
}

struct FormatCase {
    const char* format;
    double value;
    const char* expected;
};

TEST(FormatFloat, Table)
{
    const FormatCase cases[] = {
        {",0.00", 1234567.891, "1,234,567.89"},
        {",0.00", 1234.5, "1,234.50"},
        {",0.00", -1234.5, "-1,234.50"},
        {",0.00", 999.5, "999.50"},
        {",0.00", 0, "0.00"},
        {",0.00", -0.004, "0.00"},
        {",0.00", 123456789012.345, "123,456,789,012.35"},
        {",0.00", 100000, "100,000.00"},
        {",0", 1234567, "1,234,567"},
        {",0", 999, "999"},
        {",0", -1000, "-1,000"},
        {"0.00", -0.004, "0.00"},   // never "-0.00"
        {"0.00", -0.005, "-0.01"},
        {"0.00", 2.675, "2.68"},
        {"0.00", 1.005, "1.01"},
        {"0.00", 1e-7, "0.00"},
        {"0.00", -1e-7, "0.00"},
        {"0.00", 5, "5.00"},
        {"0.00", 1e20, "100000000000000000000.00"},
        {"0.00", 123456789012.345, "123456789012.35"},
        {"0.", 12.5, "13"},
        {"0.", 12.4, "12"},
        {"0.", -12.5, "-13"},
        {"0", 0.5, "1"},
        {"0", 0.4, "0"},
        {"0", -0.4, "0"},
        {"0.000", 1.0005, "1.001"},
        {"0.000", 0.0005, "0.001"},
        {"0.0000", 0.00005, "0.0001"},
        {"#,##0.00", 999.999, "1,000.00"},
        {"#,##0.00", 1234.5, "1,234.50"},
        {"#,##0.000", 1234567.8915, "1,234,567.892"},
        {"0.##", 1.5, "1.5"},
        {"0.##", 2, "2"},
        {"0.##", 1.256, "1.26"},
        {"0.0#", 1.5, "1.5"},
        {"0.0#", 1.25, "1.25"},
        {"0.00元", 12.5, "12.50元"},
        {"0.00;(0.00)", -1.5, "(1.50)"},
        {"0.00;(0.00)", 1.5, "1.50"},
        {"0.00;-0.00;零", 0, "零"},
        {"0.00;-0.00;零", 0.001, "零"},
        {"0.00;-0.00;零", 2, "2.00"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected))
            << c.format << " " << QString::number(c.value, 'g', 17).toStdString();
}

TEST(FormatFloat, EmptyFormatGivesTheShortestText)
{
    EXPECT_EQ(FormatFloat(QString(), 12.5), QStringLiteral("12.5"));
    EXPECT_EQ(FormatFloat(QString(), 0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(FormatFloat(QString(), 3), QStringLiteral("3"));
    EXPECT_EQ(FormatFloat(QString(), -7.25), QStringLiteral("-7.25"));
}

TEST(FormatDecimals, CountsTheDecimalPlaces)
{
    const std::pair<const char*, int> cases[] = {
        {"0.00", 2}, {",0.00", 2}, {"0.", 0}, {"0", 0}, {"#,##0.000", 3}, {"0.##", 2}, {"0.00;(0.00)", 2}, {"", 0},
    };
    for (const auto& [format, n] : cases)
        EXPECT_EQ(FormatDecimals(QString::fromUtf8(format)), n) << format;
}

TEST(DecimalsFormat, MakesAFormatOfNDecimals)
{
    EXPECT_EQ(DecimalsFormat(0), QStringLiteral("0"));
    EXPECT_EQ(DecimalsFormat(-1), QStringLiteral("0"));
    EXPECT_EQ(DecimalsFormat(2), QStringLiteral("0.00"));
    EXPECT_EQ(DecimalsFormat(4), QStringLiteral("0.0000"));
    // The format it makes shows what FormatDecimals counts.
    for (int n = 0; n <= 6; ++n)
        EXPECT_EQ(FormatDecimals(DecimalsFormat(n)), n);
}

TEST(ParseDouble, AcceptsNumbersOnly)
{
    const std::pair<const char*, double> good[] = {
        {"12", 12}, {"-3", -3}, {"+4.5", 4.5}, {" 12.5 ", 12.5}, {"0.125", 0.125}, {".5", 0.5}, {"3.", 3},
    };
    for (const auto& [text, expected] : good) {
        double v = -999;
        EXPECT_TRUE(ParseDouble(QString::fromUtf8(text), v)) << text;
        EXPECT_EQ(v, expected) << text;
    }
    // A quantity or price cell must never take these; the value stays as it was.
    for (const char* text : {"", " ", "abc", "1,234", "12abc", "nan", "NaN", "inf", "-inf", "infinity", "1.2.3"}) {
        double v = 7;
        EXPECT_FALSE(ParseDouble(QString::fromUtf8(text), v)) << text;
        EXPECT_EQ(v, 7) << text;
    }
}

} // namespace
