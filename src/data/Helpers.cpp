/*
 * Numbers bills and formats shared messages on top of TDatabase and Prompter. NewBillCode locks
 * the bill table, reads the highest code of the server's month and adds one. MoneyInWords spells
 * an amount in capital numerals digit position by digit position. ExecDelete turns a foreign-key
 * refusal into the referential-integrity message and lets every other database error through.
 */
#include "Helpers.h"

#include "Database.h"
#include "Errors.h"
#include "Prompter.h"

#include <cmath>

QString NewBillCode(const QString& prefix, const QString& table)
{
    TDatabase& db = Database();
    // Taken before the search because the lock serialises allocators of this table, so two savers
    // cannot both read the same highest code and produce one number twice.
    db.LockTable(table);
    // The server's month both for the search and the code, so that workstations whose clocks
    // disagree still number one month's bills in one sequence.
    const QString stem = prefix + db.ServerNow().toString(QStringLiteral("yyMM"));
    // A byte-wise range over the Code index instead of "like": it reads one month's codes, not
    // the whole table. Longest first: after 9999 the sequence grows a digit and must still count
    // as larger.
    QString upper = stem;
    // The stem always ends in a month digit, so raising that last character by one gives an
    // exclusive upper bound just past every code that starts with the stem: a stem ending in 7
    // gets an upper bound ending in 8.
    upper[upper.size() - 1] = QChar(upper.at(upper.size() - 1).unicode() + 1);
    const TSqlDialect& d = db.Dialect();
    const QString code = d.BinaryText(QStringLiteral("Code"));
    const QVariant last = db.Scalar(
        QStringLiteral("select Code from %1 where %2>=:Lo and %2<:Hi order by length(Code) desc, %2 desc limit 1").arg(table, code),
        {{QStringLiteral("Lo"), stem}, {QStringLiteral("Hi"), upper}});
    int seq = 1;
    // A tail of 0012 gives 12, so the next code ends in 0013; a tail that is not a number reads as
    // 0 and the sequence starts again at 1.
    if (!last.isNull())
        seq = last.toString().mid(stem.size()).toInt() + 1;
    return stem + QStringLiteral("%1").arg(seq, 4, 10, QChar(u'0'));
}

QString MoneyInWords(double amount)
{
    if (amount < 0) {
        const QString words = MoneyInWords(-amount);
        return words.isEmpty() ? words : QStringLiteral("负") + words;
    }
    static const QString table = QStringLiteral("零壹贰叁肆伍陆柒捌玖--万仟佰拾亿仟佰拾万仟佰拾元角分");
    const double fen = std::nearbyint(amount * 100.0); // halves to the even neighbour
    if (!(fen < 1e15))
        return {};
    // The digits are right-aligned in 15 places, so place i always takes the unit at table index i
    // + 12. For example, 12.5 is 1250 fen: its digits sit in places 11 to 14 and take the units at
    // indices 23 to 26.
    const QString field = QStringLiteral("%1").arg(qint64(fen), 15, 10, QChar(u' '));
    QString s;
    for (int i = 0; i < 15; ++i) {
        const QChar c = field.at(i);
        if (c == u' ')
            continue;
        s += table.at(c.digitValue());
        s += table.at(i + 12);
    }
    // The pairs are applied in order, and the later ones repeat earlier pairs because the first
    // replacements can form new runs of zeros before a unit.
    static const char16_t* const cleanup[][2] = {
        {u"零元", u"元"}, {u"零拾", u"零"}, {u"零佰", u"零"}, {u"零仟", u"零"}, {u"零万", u"万"},
        {u"零亿", u"亿"}, {u"亿万", u"亿"}, {u"零零零", u"零"}, {u"零零", u"零"}, {u"零万", u"万"},
        {u"零亿", u"亿"}, {u"亿万", u"亿"}, {u"零元", u"元"},
    };
    for (const auto& pair : cleanup)
        s.replace(QString::fromUtf16(pair[0]), QString::fromUtf16(pair[1]));
    // Without fen, a zero jiao becomes the closing 整 and a non-zero jiao simply loses the trailing
    // 零分. With fen present, the zero jiao stays as a spoken zero, as in 元零肆分. An amount of 0
    // produces 零分 alone and ends empty.
    if (s.contains(QStringLiteral("零分")))
        s.replace(QStringLiteral("零角"), QStringLiteral("整"));
    else
        s.replace(QStringLiteral("零角"), QStringLiteral("零"));
    s.remove(QStringLiteral("零分"));
    return s;
}

void ShowInfo(const QString& text) { Prompter().Info(QStringLiteral("\r\n") + text + u'\t'); }

bool ConfirmDelete(const QString& name)
{
    return Prompter().OkCancel(QStringLiteral("\r您确定要删除 %1 吗?\t\t").arg(name.isEmpty() ? QStringLiteral("当前记录") : name));
}

bool Confirm(const QString& text) { return Prompter().YesNo(u'\r' + text); }

QDate FirstDayOfMonth()
{
    const QDate today = QDate::currentDate();
    return QDate(today.year(), today.month(), 1);
}

QString DateText(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

void ShowRefIntegrityError(const QString& databaseMessage)
{
    ShowInfo(QStringLiteral("为了数据的完整性,现在不能删除该记录.\r\n因为至少有一个表已经关联到该记录,除非先删除关联表中的记录.\r\n"
                            "如果是清除演示数据,请选择菜单里相应的功能来操作. 以下是原文描述:\r\n\r\n") +
             databaseMessage);
}

bool ExecDelete(const QString& sql, const QString& keyName, const QVariant& key)
{
    TDatabase& db = Database();
    try {
        // This returns true only when exactly one row went; zero rows give false with no message.
        return db.ExecSql(sql, {{keyName, key}}) == 1;
    } catch (const EDatabaseError& e) {
        if (!db.Dialect().IsForeignKeyViolation(e.Message(), e.NativeCode()))
            throw;
        ShowRefIntegrityError(e.Message());
        return false;
    }
}
