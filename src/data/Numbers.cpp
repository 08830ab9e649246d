#include "Numbers.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {
// The decimal digits of |value| as printed with 15 significant digits, rounded half away from
// zero to `decimals` places; returns integer and fraction digit strings.
void DecimalRound(double value, int decimals, QString& intPart, QString& fracPart)
{
    QString s = QString::number(std::fabs(value), 'f', 17);
    // Limit to 15 significant digits first, as the decimal value of a double is read.
    const QString g = QString::number(std::fabs(value), 'g', 15);
    if (g.contains(u'e') || g.contains(u'E')) {
        s = QString::number(std::fabs(value), 'f', 20);
    } else {
        s = g;
    }
    qsizetype dot = s.indexOf(u'.');
    QString ip = dot < 0 ? s : s.left(dot);
    QString fp = dot < 0 ? QString() : s.mid(dot + 1);
    if (ip.isEmpty())
        ip = QStringLiteral("0");
    if (fp.size() <= decimals) {
        fp = fp.leftJustified(decimals, u'0');
    } else {
        const bool up = fp.at(decimals) >= u'5';
        fp = fp.left(decimals);
        if (up) {
            QString digits = ip + fp;
            int i = int(digits.size()) - 1;
            while (i >= 0) {
                if (digits[i] == u'9') {
                    digits[i] = u'0';
                    --i;
                } else {
                    digits[i] = QChar(digits[i].unicode() + 1);
                    break;
                }
            }
            if (i < 0)
                digits.prepend(u'1');
            ip = digits.left(digits.size() - decimals);
            fp = digits.right(decimals);
        }
    }
    intPart = ip;
    fracPart = fp;
}

bool AllZero(const QString& a, const QString& b)
{
    for (QChar c : QString(a + b))
        if (c != u'0')
            return false;
    return true;
}
} // namespace

namespace {
// RoundByFormat by arithmetic, for a few decimals and values not near a half: an integer divided
// by a power of ten is the double nearest the decimal text, as parsing the formatted text gives.
// Near a half the decimal value decides (2.675 shows as 2.68 although it is 2.67499...): false.
bool ArithmeticRoundByFormat(double value, int decimals, double& result)
{
    static constexpr double kPow10[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (decimals < 0 || decimals > 8)
        return false;
    const double x = std::fabs(value) * kPow10[decimals];
    if (x >= 1e8)
        return false;
    const double n = std::floor(x);
    const double f = x - n;
    if (std::fabs(f - 0.5) < 1e-5)
        return false;
    const double r = (f > 0.5 ? n + 1 : n) / kPow10[decimals];
    result = value < 0 && r != 0 ? -r : r;
    return true;
}

// RoundByFormat on the stack: the same 15 significant digits and the same carry as
// DecimalRound, without building text. False where the digits come in exponent form (below
// 1e-4 or from 1e15 on), which the text route handles.
bool FastRoundByFormat(double value, int decimals, double& result)
{
    if (decimals < 0 || decimals > 20)
        return false;
    // An exact tie at the 16th significant digit is rounded to even here and away from zero by
    // the text route: such values (and those too close to tell) take the text route.
    char wide[40];
    const auto exact = std::to_chars(wide, wide + sizeof wide, std::fabs(value), std::chars_format::general, 17);
    if (exact.ec != std::errc())
        return false;
    int significant = 0;
    char sixteenth = 0, seventeenth = '0';
    for (const char* p = wide; p < exact.ptr && *p != 'e'; ++p) {
        if (*p == '.' || (*p == '0' && significant == 0))
            continue;
        ++significant;
        if (significant == 16)
            sixteenth = *p;
        else if (significant == 17)
            seventeenth = *p;
    }
    if (sixteenth == '5' && seventeenth == '0')
        return false;
    char g[32];
    const auto printed = std::to_chars(g, g + sizeof g, std::fabs(value), std::chars_format::general, 15);
    if (printed.ec != std::errc() || std::find(g, printed.ptr, 'e') != printed.ptr)
        return false;
    const char* const end = printed.ptr;
    const char* const dot = std::find(static_cast<const char*>(g), end, '.');
    const char* const frac = dot == end ? end : dot + 1;
    const int intLen = int(dot - g);
    const int fracLen = int(end - frac);
    char digits[64];
    std::copy(static_cast<const char*>(g), dot, digits + 1); // digits[0] is room for a carry out of the integer part
    int n = 1 + intLen;
    bool up = false;
    if (fracLen <= decimals) {
        n = int(std::copy(frac, end, digits + n) - digits);
        n = int(std::fill_n(digits + n, decimals - fracLen, '0') - digits);
    } else {
        n = int(std::copy(frac, frac + decimals, digits + n) - digits);
        up = frac[decimals] >= '5';
    }
    int first = 1;
    if (up) {
        int i = n - 1;
        while (i >= 1 && digits[i] == '9')
            digits[i--] = '0';
        if (i >= 1) {
            ++digits[i];
        } else {
            digits[0] = '1';
            first = 0;
        }
    }
    char text[72];
    const int whole = n - decimals - first;
    char* t = std::copy(digits + first, digits + first + whole, text);
    if (decimals > 0) {
        *t++ = '.';
        t = std::copy(digits + n - decimals, digits + n, t);
    }
    double r = 0;
    if (std::from_chars(text, t, r).ec != std::errc())
        return false;
    result = value < 0 && r != 0 ? -r : r;
    return true;
}
} // namespace

double RoundByFormatText(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    QString ip, fp;
    DecimalRound(value, decimals, ip, fp);
    const double r = QString(ip + u'.' + fp).toDouble();
    return value < 0 && r != 0 ? -r : r;
}

double RoundByFormat(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    // Replays and summaries round every figure of every row: the text route costs microseconds
    // a value. Arithmetic answers most values, the digits on the stack most of the rest.
    double r = 0;
    if (ArithmeticRoundByFormat(value, decimals, r) || FastRoundByFormat(value, decimals, r))
        return r;
    return RoundByFormatText(value, decimals);
}

double RoundHalfEven(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const double factor = std::pow(10.0, decimals);
    const double scaled = value * factor;
    double r = std::nearbyint(scaled);
    // The product itself may have rounded onto a half (2.675 * 100 == 267.5 although
    // 2.675 is 2.67499999...); its exact remainder tells on which side the value lies.
    if (std::fabs(scaled - std::trunc(scaled)) == 0.5) {
        const double rest = std::fma(value, factor, -scaled);
        if (rest != 0)
            r = rest > 0 ? std::ceil(scaled) : std::floor(scaled);
    }
    return r / factor;
}

int FormatDecimals(const QString& format)
{
    const QString f = format.section(u';', 0, 0);
    const qsizetype dot = f.indexOf(u'.');
    if (dot < 0)
        return 0;
    int n = 0;
    for (qsizetype i = dot + 1; i < f.size() && (f[i] == u'0' || f[i] == u'#'); ++i)
        ++n;
    return n;
}

QString DecimalsFormat(int decimals)
{
    return decimals <= 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, u'0');
}

QString FormatFloat(const QString& format, double value)
{
    if (format.isEmpty()) {
        QString s = QString::number(value, 'g', 15);
        return s;
    }
    const QStringList sections = format.split(u';');
    QString f = sections.value(0);
    bool useOwnSign = false;
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        f = sections[1];
        useOwnSign = true;
    }
    // Fixed decimals are shown with trailing zeros; '#' decimals only when not zero.
    const qsizetype dot = f.indexOf(u'.');
    int zeros = 0, hashes = 0;
    if (dot >= 0)
        for (qsizetype i = dot + 1; i < f.size(); ++i) {
            if (f[i] == u'0')
                ++zeros;
            else if (f[i] == u'#')
                ++hashes;
            else
                break;
        }
    const bool thousands = f.contains(u',');
    QString ip, fp;
    DecimalRound(value, zeros + hashes, ip, fp);
    if (sections.size() > 2 && AllZero(ip, fp) && !sections[2].isEmpty())
        return sections[2];
    while (fp.size() > zeros && fp.endsWith(u'0'))
        fp.chop(1);
    const qsizetype intDigitsWanted = [&] {
        const QString head = dot >= 0 ? f.left(dot) : f;
        return head.count(u'0');
    }();
    if (ip == QStringLiteral("0") && intDigitsWanted == 0 && !fp.isEmpty())
        ip.clear();
    if (thousands && ip.size() > 3) {
        QString grouped;
        int n = 0;
        for (qsizetype i = ip.size() - 1; i >= 0; --i) {
            grouped.prepend(ip[i]);
            if (++n % 3 == 0 && i > 0)
                grouped.prepend(u',');
        }
        ip = grouped;
    }
    QString out = ip;
    if (!fp.isEmpty())
        out += u'.' + fp;
    if (value < 0 && !useOwnSign && !AllZero(ip, fp))
        out.prepend(u'-');
    // Literal text around the digits (e.g. "0.00元") is kept.
    qsizetype firstPic = -1, lastPic = -1;
    for (qsizetype i = 0; i < f.size(); ++i)
        if (f[i] == u'0' || f[i] == u'#' || f[i] == u',' || f[i] == u'.') {
            if (firstPic < 0)
                firstPic = i;
            lastPic = i;
        }
    if (firstPic < 0)
        return f;
    return f.left(firstPic) + out + f.mid(lastPic + 1);
}

bool ParseDouble(const QString& text, double& value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // toDouble also takes "nan" and "inf", which no quantity or price may become.
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}
