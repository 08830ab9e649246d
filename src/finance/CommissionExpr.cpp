/*
 * Works out a commission formula by recursive descent over the text once full-width characters are
 * narrowed, reading the three totals by name. TCommissionParser keeps one cursor into the text.
 * Each level (or, and, not, comparison, sum, product, unary, primary) calls the next tighter one
 * and moves the cursor through Take and TakeWord, which skip leading spaces first. Any error
 * throws TExprFault with the cursor position, and EvalCommissionExpr turns it into a 1-based
 * message. A live flag passed down every level lets iif parse both branches while only the chosen
 * one can fail on a division by zero.
 */
#include "CommissionExpr.h"

#include <cmath>

namespace {
// Thrown inside the parser; turned into the message at the top.
struct TExprFault {
    int Pos; // 0-based
    QString Why;
};

// The three names Primary accepts. They are matched by exact text at the cursor with no
// word-boundary test.
const QString kFundt = QStringLiteral("总销售额");
const QString kQtyt = QStringLiteral("总销售量");
const QString kBillt = QStringLiteral("销售单数");

// A full-width form (U+FF01..U+FF5E) becomes its ASCII character, the ideographic space a space;
// one character stays one character, so positions still point into what the user typed.
QString Narrowed(const QString& s)
{
    QString out = s;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFEE0));
        else if (u == 0x3000)
            c = QChar(u' ');
    }
    return out;
}

class TCommissionParser {
public:
    TCommissionParser(const QString& text, const TCommissionTotals& totals) : m_s(text), m_t(totals) {}

    double Run()
    {
        // Spaces alone count as an empty formula and are reported at position 0.
        Skip();
        if (m_p >= m_s.size())
            throw TExprFault{0, QStringLiteral("表达式是空的")};
        const double v = Or(true);
        Skip();
        // Anything left after a complete formula, such as the ")" in "1+2)", is reported with up
        // to ten characters of it.
        if (m_p < m_s.size())
            throw TExprFault{m_p, QStringLiteral("多余的内容\"%1\"").arg(m_s.mid(m_p, 10))};
        return v;
    }

private:
    // Nesting is bounded so that a pasted wall of parentheses cannot exhaust the stack.
    struct TDepth {
        TCommissionParser& p;
        explicit TDepth(TCommissionParser& parser) : p(parser)
        {
            // Not and Unary each take one level, so one pair of parentheses costs two and about
            // 100 nested pairs fit; a chain of signs costs one level per sign.
            if (++p.m_depth > 200)
                throw TExprFault{p.m_p, QStringLiteral("嵌套太深")};
        }
        ~TDepth() { --p.m_depth; }
    };

    void Skip()
    {
        while (m_p < m_s.size() && m_s[m_p].isSpace())
            ++m_p;
    }
    bool Peek(QStringView op)
    {
        Skip();
        // mid stops at the end of the text, so near the end a shorter piece never equals op.
        return m_s.mid(m_p, op.size()) == op;
    }
    bool Take(QStringView op)
    {
        if (!Peek(op))
            return false;
        m_p += int(op.size());
        return true;
    }
    static bool WordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }
    // A keyword (without case) standing as a whole word.
    bool TakeWord(QStringView w)
    {
        Skip();
        if (m_s.mid(m_p, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const int end = m_p + int(w.size());
        // The keyword must not run on into a letter, digit or underscore, so "orange" is not read
        // as "or".
        if (end < m_s.size() && WordChar(m_s[end]))
            return false;
        m_p = end;
        return true;
    }
    void Expect(QStringView op)
    {
        if (!Take(op))
            throw TExprFault{m_p, m_p >= m_s.size() ? QStringLiteral("表达式不完整, 缺少\"%1\"").arg(op)
                                                    : QStringLiteral("缺少\"%1\"").arg(op)};
    }

    double Or(bool live)
    {
        double v = And(live);
        // Both sides are always worked out with the same live flag, and the result is 1 or 0: "5
        // or 0" gives 1.
        while (TakeWord(u"or")) {
            const double r = And(live);
            v = (v != 0 || r != 0) ? 1 : 0;
        }
        return v;
    }
    double And(bool live)
    {
        double v = Not(live);
        while (TakeWord(u"and")) {
            const double r = Not(live);
            v = (v != 0 && r != 0) ? 1 : 0;
        }
        return v;
    }
    double Not(bool live)
    {
        TDepth depth(*this);
        if (TakeWord(u"not"))
            return Not(live) == 0 ? 1 : 0;
        return Compare(live);
    }
    double Compare(bool live)
    {
        const double a = Sum(live);
        // Two-character operators first.
        static const QStringView ops[] = {u"<=", u">=", u"<>", u"!=", u"=", u"<", u">"};
        for (QStringView op : ops) {
            if (!Take(op))
                continue;
            // Only one comparison is taken per level. In "1<2<3" the second "<" is left for the
            // caller, which reports it.
            const double b = Sum(live);
            bool r = false;
            if (op == u"<=")
                r = a <= b;
            else if (op == u">=")
                r = a >= b;
            else if (op == u"<>" || op == u"!=")
                r = a != b;
            else if (op == u"=")
                r = a == b;
            else if (op == u"<")
                r = a < b;
            else
                r = a > b;
            return r ? 1 : 0;
        }
        return a;
    }
    double Sum(bool live)
    {
        double v = Product(live);
        for (;;) {
            // Terms combine left to right, so 8-3-2 gives 3.
            if (Take(u"+"))
                v += Product(live);
            else if (Take(u"-"))
                v -= Product(live);
            else
                return v;
        }
    }
    double Product(bool live)
    {
        double v = Unary(live);
        for (;;) {
            if (Take(u"*")) {
                v *= Unary(live);
            } else if (Peek(u"/")) {
                // The error points at the "/" sign, not at the divisor.
                const int at = m_p;
                ++m_p;
                const double d = Unary(live);
                // With live false the quotient is 0 and no error is raised, so iif(总销售量=0, 0,
                // 总销售额/总销售量) with a quantity of 0 gives 0.
                if (live && d == 0)
                    throw TExprFault{at, QStringLiteral("除数为零")};
                v = live ? v / d : 0;
            } else {
                return v;
            }
        }
    }
    double Unary(bool live)
    {
        TDepth depth(*this);
        if (Take(u"-"))
            return -Unary(live);
        if (Take(u"+"))
            return Unary(live);
        return Primary(live);
    }
    double Primary(bool live)
    {
        Skip();
        if (m_p >= m_s.size())
            throw TExprFault{m_p, QStringLiteral("表达式不完整, 缺少数值")};
        const int start = m_p;
        const QChar c = m_s[m_p];
        if (Take(u"(")) {
            const double v = Or(live);
            Expect(u")");
            return v;
        }
        // The whole run of digits and dots is taken first, so "1.2.3" fails as one bad number at
        // its first character.
        if (c.isDigit() || c == u'.') {
            while (m_p < m_s.size() && (m_s[m_p].isDigit() || m_s[m_p] == u'.'))
                ++m_p;
            bool ok = false;
            const double v = m_s.mid(start, m_p - start).toDouble(&ok);
            if (!ok)
                throw TExprFault{start, QStringLiteral("数字\"%1\"有误").arg(m_s.mid(start, m_p - start))};
            return v;
        }
        // The names are tried before the word check because they are made of letters and would
        // otherwise be reported as unknown.
        for (const auto& [name, value] : {std::pair{kFundt, m_t.Fundt}, std::pair{kQtyt, m_t.Qtyt}, std::pair{kBillt, m_t.Billt}})
            if (m_s.mid(m_p, name.size()) == name) {
                m_p += int(name.size());
                return value;
            }
        if (TakeWord(u"iif")) {
            Expect(u"(");
            const double cond = Or(live);
            Expect(u",");
            // Both branches are parsed so the cursor reaches ")", but only the chosen one stays
            // live.
            const double a = Or(live && cond != 0);
            Expect(u",");
            const double b = Or(live && cond == 0);
            Expect(u")");
            return cond != 0 ? a : b;
        }
        if (WordChar(c)) {
            int end = m_p;
            while (end < m_s.size() && WordChar(m_s[end]))
                ++end;
            throw TExprFault{start, QStringLiteral("不认识的名称\"%1\", 可以引用的项目有: 总销售额, 总销售量和销售单数")
                                        .arg(m_s.mid(start, end - start))};
        }
        throw TExprFault{start, QStringLiteral("不能识别的字符\"%1\"").arg(c)};
    }

    QString m_s;
    TCommissionTotals m_t;
    int m_p = 0;
    int m_depth = 0;
};
} // namespace

bool EvalCommissionExpr(const QString& expression, const TCommissionTotals& totals, double& value, QString& message)
{
    // The message is cleared first, so a success leaves it empty.
    message.clear();
    try {
        TCommissionParser parser(Narrowed(expression), totals);
        const double v = parser.Run();
        // Catches a result such as a product that overflows to infinity.
        if (!std::isfinite(v)) {
            message = QStringLiteral("表达式的结果超出了数值范围.");
            return false;
        }
        value = v;
        return true;
    } catch (const TExprFault& f) {
        message = QStringLiteral("表达式第 %1 个字符处有误: %2.").arg(f.Pos + 1).arg(f.Why);
        return false;
    }
}
