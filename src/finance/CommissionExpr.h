#pragma once
// The arithmetic of a commission scheme. A scheme is a formula over the three totals of a
// commission bill, written by the firm's own people:
//   numbers, the item names 总销售额, 总销售量 and 销售单数,
//   + - * / and parentheses, unary minus and plus,
//   comparisons = <> != < > <= >= (true is 1, false 0), and, or, not,
//   iif(condition, a, b)  (only the chosen branch is worked out).
// Full-width characters typed by a Chinese input method (（）＋，０-９ ...) count as their
// ASCII forms. The formula is worked out here and never handed to the database.
#include <QString>

struct TCommissionTotals {
    double Fundt = 0; // 总销售额
    double Qtyt = 0;  // 总销售量
    double Billt = 0; // 销售单数
};

// Works the formula out; false with a message naming the (1-based) character position on a
// syntax error, an unknown name or a division by zero. value is only written on success.
bool EvalCommissionExpr(const QString& expression, const TCommissionTotals& totals, double& value, QString& message);
