#pragma once
// The two rounding rules of the program and number formatting.
//  - "by format": what a value shows and is stored as after formatting with n decimals;
//    halves go away from zero on the decimal value (2.675 -> 2.68).
//  - "to n decimals": halves go to the even neighbour on the binary value (weighted averages).
#include <QString>

// Rounds as formatting with `decimals` places does (half away from zero on the decimal value).
double RoundByFormat(double value, int decimals);
// The same through the formatted text itself: slow, the reference RoundByFormat's faster routes
// must agree with bit for bit.
double RoundByFormatText(double value, int decimals);
// Rounds to `decimals` places, halves to even.
double RoundHalfEven(double value, int decimals);
// Formats like the display formats of the program: "0.00", ",0.00", "0.", "#,##0.000", "0".
// Sections separated by ';' choose positive;negative;zero text. Empty format: shortest text.
QString FormatFloat(const QString& format, double value);
// Number of decimal places a format shows ("0.00" -> 2, ",0.00" -> 2, "0." -> 0).
int FormatDecimals(const QString& format);
// "0." followed by n zeros (the quantity and price formats); n = 0 gives "0".
QString DecimalsFormat(int decimals);
// True when text is an integer or decimal number (optionally signed, optional thousands commas absent).
bool ParseDouble(const QString& text, double& value);
