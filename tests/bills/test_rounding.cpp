// The fast rounding the stock replay uses gives exactly what rounding by format gives.
#include "bills/BillCore.h"
#include "data/Numbers.h"

#include <gtest/gtest.h>

#include <random>

TEST(Rounding, FastRoundingByFormatMatchesTheFormattedValue)
{
    // Halves that only the decimal value decides, negatives, carries, large values.
    const double fixed[] = {2.675, -2.675, 1.005, 0.125, 0.135, 1.115, 10.745, 99.995, -0.005, 0.0049999, 12345678.125,
                            1e9 + 0.5, 0, -0.0, 3.3333333, 43.0 / 4, 45.5 / 4};
    for (int d = 0; d <= 4; ++d)
        for (double v : fixed)
            EXPECT_EQ(RoundByFormatFast(v, d), RoundByFormat(v, d)) << v << " at " << d;
    std::mt19937_64 gen(7);
    std::uniform_int_distribution<int> cents(-10000000, 10000000);
    std::uniform_real_distribution<double> any(-1e5, 1e5);
    for (int i = 0; i < 200000; ++i) {
        const double products[] = {cents(gen) / 100.0 * (cents(gen) % 1000) / 10.0, any(gen), cents(gen) / 1000.0, cents(gen) / 100.0 / 7};
        const int d = i % 5;
        for (double v : products)
            ASSERT_EQ(RoundByFormatFast(v, d), RoundByFormat(v, d)) << v << " at " << d;
    }
}
