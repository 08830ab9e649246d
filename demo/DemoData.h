#pragma once
// A realistic, deterministic demo database: 5 warehouses, about 20,000 goods items with all four
// costing methods, 2,000 clients, 500 suppliers, 50 employees and three years (2021-2023) of
// purchases and sales with returns, transfers and stock counts, and the receipts and payments
// that settle most credit bills, saved through the bill classes.
// The same seed and line count always give the same database.
#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>

struct TDemoOptions {
    std::int64_t Lines = 100000; // bill lines in all, about 10 a bill
    std::uint64_t Seed = 1;
    int Goods = 20000;
    // Called now and then with the lines written so far.
    std::function<void(std::int64_t done, std::int64_t total)> Progress;
    // Carries the stock forward at the end of every month but the last, as a firm that closes
    // its months does: later saves and reports then start from a recent carry point.
    bool CarryMonthly = false;
};

struct TDemoResult {
    std::int64_t Lines = 0;
    int Bills = 0;
    int BusiestHouse = 0; // the warehouse with the most movement rows
    int Settlements = 0;  // receipts and payments (most credit bills are settled 30-90 days on)
    int CarryPoints = 0;  // carry points made (CarryMonthly)
};

// Fills an empty database (schema present, no goods yet); throws EqdError otherwise.
TDemoResult GenerateDemo(const TDemoOptions& options);

// Carries forward at each month end of the demo's period but the last month's, after the last
// carry point there is; returns the number of points made. progress gets (months, done).
int CarryDemoMonths(const std::function<void(int total, int done)>& progress = {});

// The period the demo covers.
QDate DemoFirstDay();
QDate DemoLastDay();
