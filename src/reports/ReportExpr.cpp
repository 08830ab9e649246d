/*
 * Parses the bracketed expressions of template texts into shared syntax trees and evaluates them
 * against a job's data sets, variables and page state. TTemplateText splits a text into literal
 * parts and expression parts, and each TExpression is parsed once by a recursive-descent TParser.
 * A parse error is stored and thrown again by every Evaluate. TEvaluator walks a tree with its own
 * copy of TEvalState, reading each data set's current row, and aggregates move that row over a
 * range for the length of the call. ExpandText joins the literals with the formatted values,
 * FormatExprValue chooses number, date or text formatting, and FormatDelphiDate expands date
 * format letters.
 */
#include "ReportExpr.h"

#include "data/DataSet.h"
#include "data/Dialect.h"
#include "data/Errors.h"
#include "data/Helpers.h"
#include "data/Numbers.h"

#include <cmath>
#include <vector>

// ---------------------------------------------------------------- data

TDataSet* TReportData::FindDataSet(const QString& name) const
{
    // Names match ignoring case; with duplicate names the first one added wins.
    for (const auto& p : DataSets)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return p.second;
    return nullptr;
}

bool TReportData::FindVariable(const QString& name, QString* value) const
{
    for (int i = 0; i < VariableNames.size(); ++i)
        if (VariableNames[i].compare(name, Qt::CaseInsensitive) == 0) {
            if (value)
                *value = VariableValues.value(i);
            return true;
        }
    return false;
}

int TReportData::Show1(const QString& name, int n) const
{
    // Example: Show1("Price", 2) looks for a flag whose name part is "Price2", so "price2 = 0"
    // returns 0. Entries without '=' are skipped, a missing key gives 1, and a value that is not a
    // number gives 0.
    const QString key = name + QString::number(n);
    for (const QString& flag : Flags) {
        const int eq = flag.indexOf(u'=');
        if (eq < 0)
            continue;
        if (flag.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return flag.mid(eq + 1).trimmed().toInt();
    }
    return 1;
}

// ---------------------------------------------------------------- syntax tree

class TExprNode {
public:
    // Literal uses Value; Field uses DataSet and Ident; Name uses Ident; Call has a lower-case
    // Ident and Args; Unary and Binary use Op with one or two Args.
    enum Kind { Literal, Field, Name, Call, Unary, Binary };
    Kind Type = Literal;
    QVariant Value;   // Literal
    QString DataSet;  // Field
    QString Ident;    // Field: field name; Name; Call: function name (lower case)
    QString Op;       // Unary, Binary
    // Children are const and shared, so a tree is never changed after parsing and can be evaluated
    // from const code.
    std::vector<std::shared_ptr<const TExprNode>> Args;
};

namespace {

using TNodePtr = std::shared_ptr<const TExprNode>;

struct TToken {
    enum Kind { End, Number, String, Ident, Op } Type = End;
    QString Text;
    double Value = 0;
};

class TParser {
public:
    // The first token is read here, so every parse function starts with m_tok as its lookahead.
    explicit TParser(const QString& src) : m_src(src) { Next(); }

    TNodePtr ParseAll()
    {
        TNodePtr n = ParseOr();
        // A whole expression must use up the input; "1 2" parses 1 and then fails on the leftover
        // "2".
        if (m_tok.Type != TToken::End)
            Fail(QStringLiteral("多余的内容\"%1\"").arg(m_tok.Text));
        return n;
    }

private:
    [[noreturn]] void Fail(const QString& why) { throw EqdError(why); }

    static bool IsIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
    static bool IsIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

    void Next()
    {
        while (m_pos < m_src.size() && m_src[m_pos].isSpace())
            ++m_pos;
        m_tok = TToken();
        if (m_pos >= m_src.size())
            return;
        const QChar c = m_src[m_pos];
        // A number starts with a digit or with a dot followed by a digit, as in ".5". Any other
        // dot is the operator between a data set and a field.
        if (c.isDigit() || (c == u'.' && m_pos + 1 < m_src.size() && m_src[m_pos + 1].isDigit())) {
            const int start = m_pos;
            while (m_pos < m_src.size() && (m_src[m_pos].isDigit() || m_src[m_pos] == u'.'))
                ++m_pos;
            m_tok.Type = TToken::Number;
            m_tok.Text = m_src.mid(start, m_pos - start);
            bool ok = false;
            m_tok.Value = m_tok.Text.toDouble(&ok);
            if (!ok)
                Fail(QStringLiteral("数字\"%1\"有误").arg(m_tok.Text));
            return;
        }
        // Either quote character opens a string, and a doubled quote inside stands for one:
        // 'it''s' reads as it's. Running off the end fails.
        if (c == u'\'' || c == u'"') {
            const QChar quote = c;
            QString s;
            ++m_pos;
            for (;;) {
                if (m_pos >= m_src.size())
                    Fail(QStringLiteral("字符串缺少结束的引号"));
                if (m_src[m_pos] == quote) {
                    if (m_pos + 1 < m_src.size() && m_src[m_pos + 1] == quote) {
                        s += quote;
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                s += m_src[m_pos++];
            }
            m_tok.Type = TToken::String;
            m_tok.Text = s;
            return;
        }
        if (IsIdentStart(c)) {
            const int start = m_pos;
            while (m_pos < m_src.size() && IsIdentChar(m_src[m_pos]))
                ++m_pos;
            m_tok.Type = TToken::Ident;
            m_tok.Text = m_src.mid(start, m_pos - start);
            return;
        }
        // Two-character operators are tried first so "<=" is not split into "<" and "=".
        for (const char* op : {"<>", "<=", ">="})
            if (m_src.mid(m_pos, 2) == QLatin1String(op)) {
                m_tok.Type = TToken::Op;
                m_tok.Text = QLatin1String(op);
                m_pos += 2;
                return;
            }
        if (QStringLiteral("+-*/(),.=<>").contains(c)) {
            m_tok.Type = TToken::Op;
            m_tok.Text = c;
            ++m_pos;
            return;
        }
        Fail(QStringLiteral("无法识别的字符\"%1\"").arg(c));
    }

    bool IsOp(const char* op) const { return m_tok.Type == TToken::Op && m_tok.Text == QLatin1String(op); }
    // The words and, or and not are plain identifier tokens, recognised in any letter case.
    bool IsWord(const char* w) const { return m_tok.Type == TToken::Ident && m_tok.Text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0; }
    void Expect(const char* op)
    {
        if (!IsOp(op))
            Fail(QStringLiteral("缺少\"%1\"").arg(QLatin1String(op)));
        Next();
    }

    static TNodePtr MakeBinary(const QString& op, TNodePtr a, TNodePtr b)
    {
        auto n = std::make_shared<TExprNode>();
        n->Type = TExprNode::Binary;
        n->Op = op;
        n->Args = {std::move(a), std::move(b)};
        return n;
    }

    // Precedence from loosest to tightest is or, and, not, one comparison, + and -, * and /, unary
    // sign, then primary. Chains fold left, so "a or b or c" is ((a or b) or c).
    TNodePtr ParseOr()
    {
        TNodePtr n = ParseAnd();
        while (IsWord("or")) {
            Next();
            n = MakeBinary(QStringLiteral("or"), n, ParseAnd());
        }
        return n;
    }

    TNodePtr ParseAnd()
    {
        TNodePtr n = ParseNot();
        while (IsWord("and")) {
            Next();
            n = MakeBinary(QStringLiteral("and"), n, ParseNot());
        }
        return n;
    }

    TNodePtr ParseNot()
    {
        // Not recurses, so "not not x" is accepted. It binds looser than comparison: "not a = b"
        // means not (a = b).
        if (IsWord("not")) {
            Next();
            auto n = std::make_shared<TExprNode>();
            n->Type = TExprNode::Unary;
            n->Op = QStringLiteral("not");
            n->Args = {ParseNot()};
            return n;
        }
        return ParseCompare();
    }

    TNodePtr ParseCompare()
    {
        TNodePtr n = ParseAdd();
        // One comparison only: "a = b = c" parses "a = b" and leaves "= c", which ParseAll
        // rejects. IsOp matches whole token text, so "<" never catches a "<=" token.
        for (const char* op : {"=", "<>", "<", ">", "<=", ">="})
            if (IsOp(op)) {
                Next();
                return MakeBinary(QLatin1String(op), n, ParseAdd());
            }
        return n;
    }

    TNodePtr ParseAdd()
    {
        TNodePtr n = ParseMul();
        // Example: "1 - 2 - 3" builds ((1 - 2) - 3), which is -4.
        while (IsOp("+") || IsOp("-")) {
            const QString op = m_tok.Text;
            Next();
            n = MakeBinary(op, n, ParseMul());
        }
        return n;
    }

    TNodePtr ParseMul()
    {
        TNodePtr n = ParseUnary();
        while (IsOp("*") || IsOp("/")) {
            const QString op = m_tok.Text;
            Next();
            n = MakeBinary(op, n, ParseUnary());
        }
        return n;
    }

    TNodePtr ParseUnary()
    {
        // The sign binds tighter than * and /, so "-2*3" is (-2)*3, and "--x" nests two unary
        // nodes.
        if (IsOp("-") || IsOp("+")) {
            const QString op = m_tok.Text;
            Next();
            auto n = std::make_shared<TExprNode>();
            n->Type = TExprNode::Unary;
            n->Op = op;
            n->Args = {ParseUnary()};
            return n;
        }
        return ParsePrimary();
    }

    TNodePtr ParsePrimary()
    {
        auto n = std::make_shared<TExprNode>();
        switch (m_tok.Type) {
        case TToken::Number:
            // Every numeric literal is held as a double.
            n->Value = m_tok.Value;
            Next();
            return n;
        case TToken::String:
            n->Value = m_tok.Text;
            Next();
            return n;
        case TToken::Ident: {
            const QString ident = m_tok.Text;
            Next();
            // An identifier followed by "(" is a call. Its name is lower-cased so CallValue
            // matches function names in any case, and "f()" gives an empty argument list.
            if (IsOp("(")) {
                Next();
                n->Type = TExprNode::Call;
                n->Ident = ident.toLower();
                if (!IsOp(")")) {
                    for (;;) {
                        n->Args.push_back(ParseOr());
                        if (IsOp(",")) {
                            Next();
                            continue;
                        }
                        break;
                    }
                }
                Expect(")");
                return n;
            }
            // After the dot the field name may be quoted, as in d0.'Unit Price', for names that
            // are not identifiers. The data set name keeps its case; later lookups ignore it.
            if (IsOp(".")) {
                Next();
                if (m_tok.Type != TToken::Ident && m_tok.Type != TToken::String)
                    Fail(QStringLiteral("\"%1.\"后缺少字段名").arg(ident));
                n->Type = TExprNode::Field;
                n->DataSet = ident;
                n->Ident = m_tok.Text;
                Next();
                return n;
            }
            n->Type = TExprNode::Name;
            n->Ident = ident;
            return n;
        }
        case TToken::Op:
            // Parentheses yield the inner node itself, with no extra node.
            if (IsOp("(")) {
                Next();
                TNodePtr inner = ParseOr();
                Expect(")");
                return inner;
            }
            Fail(QStringLiteral("此处不应有\"%1\"").arg(m_tok.Text));
        case TToken::End:
            break;
        }
        // Reached when input ends where an operand is needed, as in "1 +".
        Fail(QStringLiteral("表达式不完整"));
    }

    QString m_src;
    int m_pos = 0;
    TToken m_tok;
};

// Gathers every data set named in Field nodes, depth-first, lower-cased and without duplicates, in
// the order first seen.
void CollectDataSets(const TExprNode& n, QStringList& out)
{
    if (n.Type == TExprNode::Field) {
        const QString ds = n.DataSet.toLower();
        if (!out.contains(ds))
            out << ds;
    }
    for (const auto& a : n.Args)
        CollectDataSets(*a, out);
}

// Only these storage types count as numbers; a string of digits does not.
bool IsNumberValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::Short:
        return true;
    default:
        return false;
    }
}

bool IsNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

bool IsTextValue(const QVariant& v) { return v.typeId() == QMetaType::QString; }

// A text value (a numeric field keeps counting as a number whatever its storage).
bool IsText(const TExprValue& v) { return IsTextValue(v.Value) && !(v.Field && v.Field->IsNumeric()); }

// Null is false and a number is true when nonzero. Every other kind, text included, follows
// QVariant::toBool.
bool Truth(const QVariant& v)
{
    if (IsNull(v))
        return false;
    if (IsNumberValue(v))
        return v.toDouble() != 0;
    return v.toBool();
}

// Null counts as 0 in arithmetic and in sums.
double Num(const QVariant& v)
{
    if (IsNull(v))
        return 0;
    return v.toDouble();
}

class TEvaluator {
public:
    // The state is copied, so an aggregate can move rows without touching the caller's state.
    TEvaluator(const TReportData& data, const TEvalState& state) : m_data(data), m_state(state) {}

    TExprValue Eval(const TExprNode& n)
    {
        switch (n.Type) {
        case TExprNode::Literal:
            return {n.Value, nullptr};
        case TExprNode::Field:
            return FieldValue(n.DataSet, n.Ident);
        case TExprNode::Name:
            return NameValue(n.Ident);
        case TExprNode::Unary:
            return UnaryValue(n);
        case TExprNode::Binary:
            return BinaryValue(n);
        case TExprNode::Call:
            return CallValue(n);
        }
        return {};
    }

private:
    [[noreturn]] static void Fail(const QString& why) { throw EqdError(why); }

    TExprValue FieldValue(const QString& dsName, const QString& fieldName)
    {
        TDataSet* ds = m_data.FindDataSet(dsName);
        // Any other unknown data set gives a null value with no field.
        if (!ds) {
            // "u" is the job's variables unless a data set carries that name; an unknown
            // variable prints its own name, so a misspelt one shows on the paper
            if (dsName.compare(QStringLiteral("u"), Qt::CaseInsensitive) == 0) {
                QString value;
                if (m_data.FindVariable(fieldName, &value))
                    return {value, nullptr};
                return {fieldName, nullptr};
            }
            return {};
        }
        const TField* f = ds->FindField(fieldName);
        if (!f)
            return {};
        // Rows are keyed by lower-case set name, and a set absent from Rows reads row 0. A row
        // outside the set gives null but keeps the field, so formatting still knows the field's
        // kind.
        const int row = m_state.Rows.value(dsName.toLower(), 0);
        if (row < 0 || row >= ds->RecordCount())
            return {QVariant(), f};
        return {ds->ValueAt(row, f->Index()), f};
    }

    TExprValue NameValue(const QString& name)
    {
        const QString lower = name.toLower();
        // Built-in names are checked before variables, so a variable called Page is reachable only
        // as u.Page.
        if (lower == u"page")
            return {m_state.Page, nullptr};
        if (lower == u"totalpages")
            return {m_state.TotalPages, nullptr};
        if (lower == u"line")
            return {m_state.Line, nullptr};
        if (lower == u"date")
            return {m_state.Now.date(), nullptr};
        if (lower == u"time")
            return {m_state.Now.time(), nullptr};
        if (lower == u"now")
            return {m_state.Now, nullptr};
        QString value;
        if (m_data.FindVariable(name, &value))
            return {value, nullptr};
        return {};
    }

    TExprValue UnaryValue(const TExprNode& n)
    {
        const TExprValue a = Eval(*n.Args[0]);
        // Not also works on null, giving true because null is false. A sign on null stays null,
        // and unary plus returns its operand unchanged, field included.
        if (n.Op == u"not")
            return {!Truth(a.Value), nullptr};
        if (IsNull(a.Value))
            return {};
        if (n.Op == u"-")
            return {-Num(a.Value), nullptr};
        return a;
    }

    TExprValue BinaryValue(const TExprNode& n)
    {
        const QString& op = n.Op;
        // And and or short-circuit: the right side is not evaluated when the left decides, so its
        // errors do not appear. The result is always a bool.
        if (op == u"and") {
            if (!Truth(Eval(*n.Args[0]).Value))
                return {false, nullptr};
            return {Truth(Eval(*n.Args[1]).Value), nullptr};
        }
        if (op == u"or") {
            if (Truth(Eval(*n.Args[0]).Value))
                return {true, nullptr};
            return {Truth(Eval(*n.Args[1]).Value), nullptr};
        }
        const TExprValue a = Eval(*n.Args[0]);
        const TExprValue b = Eval(*n.Args[1]);
        if (op == u"+") {
            // as variants add: two texts join, a text that reads as a number adds to a number
            const bool aText = IsText(a), bText = IsText(b);
            double x = 0, y = 0;
            // Examples: "12" + 3 parses the text to 12 and gives 15. "ab" + 3 fails ParseDouble
            // and joins to "ab3". "12" + null joins to "12", because a text needs a non-null
            // partner to count as a number. null + 5 gives 5, and two nulls give null.
            const bool numeric = (!aText || (!IsNull(b.Value) && !bText && ParseDouble(a.Value.toString().trimmed(), x))) &&
                                 (!bText || (!IsNull(a.Value) && !aText && ParseDouble(b.Value.toString().trimmed(), y)));
            if (!numeric || (aText && bText))
                return {QString(FormatExprValue(a) + FormatExprValue(b)), nullptr};
            if (IsNull(a.Value) && IsNull(b.Value))
                return {};
            return {(aText ? x : Num(a.Value)) + (bText ? y : Num(b.Value)), nullptr};
        }
        if (op == u"-" || op == u"*" || op == u"/") {
            // Only two nulls give null; a single null counts as 0, so null - 4 is -4.
            if (IsNull(a.Value) && IsNull(b.Value))
                return {};
            const double x = Num(a.Value), y = Num(b.Value);
            if (op == u"-")
                return {x - y, nullptr};
            if (op == u"*")
                return {x * y, nullptr};
            if (y == 0)
                return {}; // nothing rather than infinity on paper
            return {x / y, nullptr};
        }
        // Each remaining operator is a comparison that reads only the sign from CompareValues,
        // which receives the raw values, nulls included.
        const int c = CompareValues(a.Value, b.Value);
        if (op == u"=")
            return {c == 0, nullptr};
        if (op == u"<>")
            return {c != 0, nullptr};
        if (op == u"<")
            return {c < 0, nullptr};
        if (op == u">")
            return {c > 0, nullptr};
        if (op == u"<=")
            return {c <= 0, nullptr};
        return {c >= 0, nullptr};
    }

    void ArgCount(const TExprNode& n, int least, int most)
    {
        const int count = int(n.Args.size());
        if (count < least || count > most)
            Fail(QStringLiteral("函数 %1 的参数个数不对").arg(n.Ident));
    }

    // The data set an aggregate runs over, and its rows.
    QString AggregateSet(const TExprNode& arg, QPair<int, int>& range)
    {
        // A bare name of an existing set means that set, as in count(d0). Otherwise the first
        // existing set among the argument's fields is used: sum(d1.Qty * d0.Rate) runs over d1
        // when d1 exists. If fields name only unknown sets, ds stays empty and the range is 0..0.
        // An argument with no field at all fails.
        QString ds;
        if (arg.Type == TExprNode::Name && m_data.FindDataSet(arg.Ident))
            ds = arg.Ident.toLower();
        else {
            QStringList used;
            CollectDataSets(arg, used);
            for (const QString& u : used)
                if (m_data.FindDataSet(u)) {
                    ds = u;
                    break;
                }
            if (ds.isEmpty() && used.isEmpty())
                Fail(QStringLiteral("汇总函数的参数中没有数据集的字段"));
        }
        TDataSet* set = ds.isEmpty() ? nullptr : m_data.FindDataSet(ds);
        const int count = set ? set->RecordCount() : 0;
        // Ranges can narrow the rows; otherwise the whole set is used. Both ends are clamped, so a
        // range of {2, 10} on 6 rows becomes 2..6, and an end below the start becomes the start.
        range = m_state.Ranges.value(ds, qMakePair(0, count));
        range.first = std::clamp(range.first, 0, count);
        range.second = std::clamp(range.second, range.first, count);
        return ds;
    }

    TExprValue Aggregate(const TExprNode& n)
    {
        ArgCount(n, 1, 1);
        const TExprNode& arg = *n.Args[0];
        QPair<int, int> range;
        const QString ds = AggregateSet(arg, range);
        // count(d0) counts rows in the range directly; count(d0.Price) goes through the loop and
        // counts non-null values.
        const bool countRows = arg.Type == TExprNode::Name && !ds.isEmpty() && ds == arg.Ident.toLower();
        const QString& fn = n.Ident;
        if (fn == u"count" && countRows)
            return {range.second - range.first, nullptr};
        // The argument's field is kept so that sum, avg, min and max format like that field.
        const TField* field = arg.Type == TExprNode::Field ? FieldValue(arg.DataSet, arg.Ident).Field : nullptr;

        // The loop overwrites the set's current row, so the whole state is saved and restored for
        // the outer expression.
        const TEvalState saved = m_state;
        double sum = 0;
        int count = 0;
        QVariant best;
        for (int row = range.first; row < range.second; ++row) {
            m_state.Rows[ds] = row;
            const QVariant v = Eval(arg).Value;
            if (IsNull(v))
                continue;
            ++count;
            sum += Num(v);
            // Null rows are skipped by every aggregate, and the first non-null value seeds best.
            // Example: avg over 10, null, 20 is 30 / 2 = 15.
            if (!best.isValid() || (fn == u"min" && CompareValues(v, best) < 0) || (fn == u"max" && CompareValues(v, best) > 0))
                best = v;
        }
        m_state = saved;
        if (fn == u"count")
            return {count, nullptr};
        if (fn == u"sum")
            return {sum, field};
        // With no non-null values, avg, min and max give null, while sum gives 0 and count gives
        // 0.
        if (count == 0)
            return {QVariant(), field};
        if (fn == u"avg")
            return {sum / count, field};
        return {best, field};
    }

    TExprValue CallValue(const TExprNode& n)
    {
        const QString& fn = n.Ident;
        if (fn == u"sum" || fn == u"avg" || fn == u"min" || fn == u"max" || fn == u"count")
            return Aggregate(n);
        // Iif evaluates only the chosen branch, so it is handled before the loop below, which
        // evaluates every argument.
        if (fn == u"iif") {
            ArgCount(n, 3, 3);
            return Truth(Eval(*n.Args[0]).Value) ? Eval(*n.Args[1]) : Eval(*n.Args[2]);
        }
        // FieldList needs its argument node unevaluated, so it is also handled before the loop.
        if (fn == u"fieldlist") {
            ArgCount(n, 1, 1);
            return {FieldList(*n.Args[0]), nullptr};
        }
        // Remaining functions get each argument evaluated once, left to right, before the arity
        // check, so an error inside an argument is raised before a wrong count.
        std::vector<TExprValue> args;
        for (const auto& a : n.Args)
            args.push_back(Eval(*a));
        if (fn == u"moneyinwords") {
            ArgCount(n, 1, 1);
            if (IsNull(args[0].Value))
                return {QString(), nullptr};
            return {MoneyInWords(Num(args[0].Value)), nullptr};
        }
        if (fn == u"formatfloat") {
            ArgCount(n, 2, 2);
            if (IsNull(args[1].Value))
                return {QString(), nullptr};
            return {FormatFloat(args[0].Value.toString(), Num(args[1].Value)), nullptr};
        }
        if (fn == u"formatdate" || fn == u"formatdatetime") {
            ArgCount(n, 2, 2);
            if (IsNull(args[1].Value))
                return {QString(), nullptr};
            // A bare time is put on a fixed day so that only its time parts matter; a value that
            // converts to an invalid date-time prints as empty text.
            const QDateTime dt = args[1].Value.typeId() == QMetaType::QTime ? QDateTime(QDate(2000, 1, 1), args[1].Value.toTime())
                                                                               : VariantToDateTime(args[1].Value);
            if (!dt.isValid())
                return {QString(), nullptr};
            return {FormatDelphiDate(args[0].Value.toString(), dt), nullptr};
        }
        if (fn == u"show1") {
            ArgCount(n, 2, 2);
            // The first argument is used as text and the second is truncated to an int.
            return {m_data.Show1(args[0].Value.toString(), int(Num(args[1].Value))), nullptr};
        }
        if (fn == u"round") {
            ArgCount(n, 1, 2);
            if (IsNull(args[0].Value))
                return {};
            // Without a second argument, the decimal count is 0.
            return {RoundByFormat(Num(args[0].Value), args.size() > 1 ? int(Num(args[1].Value)) : 0), nullptr};
        }
        if (fn == u"abs") {
            ArgCount(n, 1, 1);
            if (IsNull(args[0].Value))
                return {};
            // Keeps the argument's field so the result formats like it.
            return {std::fabs(Num(args[0].Value)), args[0].Field};
        }
        if (fn == u"trim") {
            ArgCount(n, 1, 1);
            return {FormatExprValue(args[0]).trimmed(), nullptr};
        }
        if (fn == u"length") {
            ArgCount(n, 1, 1);
            return {int(FormatExprValue(args[0]).size()), nullptr};
        }
        if (fn == u"copy") {
            ArgCount(n, 2, 3);
            const QString s = FormatExprValue(args[0]);
            // Positions are 1-based: copy('abcdef', 2, 3) gives "bcd". A start below 1 counts as
            // 1, a negative count gives empty text, and an omitted count takes the rest.
            const int from = std::max(1, int(Num(args[1].Value)));
            const int count = args.size() > 2 ? int(Num(args[2].Value)) : int(s.size());
            return {s.mid(from - 1, std::max(0, count)), nullptr};
        }
        Fail(QStringLiteral("未知的函数 %1").arg(fn));
    }

    QString FieldList(const TExprNode& arg)
    {
        if (arg.Type != TExprNode::Name)
            Fail(QStringLiteral("FieldList 的参数应是数据集的名称"));
        // Builds one line of "label: text" pairs, joined by four spaces, from the set's current
        // row. It skips hidden fields, nulls, false booleans and blank texts.
        TDataSet* ds = m_data.FindDataSet(arg.Ident);
        if (!ds || ds->RecordCount() == 0)
            return {};
        // Unlike FieldValue, an out-of-range row is clamped into the set here instead of giving
        // null.
        const int row = std::clamp(m_state.Rows.value(arg.Ident.toLower(), 0), 0, ds->RecordCount() - 1);
        QStringList parts;
        for (TField* f : ds->Fields()) {
            if (!f->Visible)
                continue;
            const QVariant v = ds->ValueAt(row, f->Index());
            if (IsNull(v) || (f->Kind() == TFieldKind::Boolean && !v.toBool()))
                continue;
            const QString text = f->FormatValue(v).trimmed();
            if (text.isEmpty())
                continue;
            parts << f->DisplayLabel + QStringLiteral(": ") + text;
        }
        return parts.join(QStringLiteral("    "));
    }

    const TReportData& m_data;
    TEvalState m_state;
};

bool IsDateKind(const TField* f) { return f && (f->Kind() == TFieldKind::Date || f->Kind() == TFieldKind::DateTime); }

// One display format serves a whole text item: letters make it a date format, digits and
// '#' a number format; each applies to values of its own kind only.
bool IsDateFormat(const QString& format)
{
    // Example: "yyyy-mm-dd" counts as a date format, while "#,##0.00" has none of these letters
    // and counts as a number format.
    for (QChar c : format)
        if (QStringLiteral("ymdhnsz").contains(c.toLower()))
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------- expression

TExpression::TExpression() = default;
TExpression::~TExpression() = default;
TExpression::TExpression(TExpression&&) noexcept = default;
TExpression& TExpression::operator=(TExpression&&) noexcept = default;

// A parse error does not escape construction: an empty or bad source leaves m_root null and keeps
// the message for Evaluate.
TExpression::TExpression(const QString& source) : m_source(source)
{
    try {
        if (source.trimmed().isEmpty())
            throw EqdError(QStringLiteral("表达式是空的"));
        m_root = TParser(source).ParseAll();
    } catch (const EqdError& e) {
        m_error = e.Message();
        m_root.reset();
    }
}

TExprValue TExpression::Evaluate(const TReportData& data, const TEvalState& state) const
{
    // The stored parse message is thrown again on every call.
    if (!m_root)
        throw EqdError(m_error);
    // A fresh evaluator per call keeps calls from sharing row state.
    return TEvaluator(data, state).Eval(*m_root);
}

QStringList TExpression::DataSetsUsed() const
{
    QStringList out;
    if (m_root)
        CollectDataSets(*m_root, out);
    return out;
}

// ---------------------------------------------------------------- texts

TTemplateText::TTemplateText(const QString& text)
{
    // "[" opens an expression, "[[" writes one "[", and brackets inside quotes do not close it.
    // Example: "Total: [sum(d0.Qty)] pcs" gives the literal "Total: ", one expression, and the
    // literal " pcs".
    QString literal;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        const QChar c = text[i];
        if (c != u'[') {
            literal += c;
            ++i;
            continue;
        }
        if (i + 1 < n && text[i + 1] == u'[') {
            literal += u'[';
            i += 2;
            continue;
        }
        // find the closing bracket outside quotes
        int j = i + 1;
        // Tracks an open quote so that in ['a]b'] the inner "]" does not end the expression.
        QChar quote;
        while (j < n) {
            const QChar d = text[j];
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
            } else if (d == u'\'' || d == u'"') {
                quote = d;
            } else if (d == u']') {
                break;
            }
            ++j;
        }
        // An unclosed "[" copies the rest of the text as literal text, and "[]" stays as the two
        // characters.
        if (j >= n || j == i + 1) { // no closing bracket, or "[]": plain text
            literal += text.mid(i, j >= n ? n - i : 2);
            i = j >= n ? n : j + 1;
            continue;
        }
        // Adjacent literal text is merged, so two literal parts are never neighbours.
        if (!literal.isEmpty()) {
            m_parts.append({literal, nullptr});
            literal.clear();
        }
        // Each expression is parsed once here; a bad one keeps its error until it is expanded.
        m_parts.append({QString(), std::make_shared<TExpression>(text.mid(i + 1, j - i - 1))});
        i = j + 1;
    }
    if (!literal.isEmpty())
        m_parts.append({literal, nullptr});
}

bool TTemplateText::HasExpressions() const
{
    for (const Part& p : m_parts)
        if (p.Expr)
            return true;
    return false;
}

QString FormatExprValue(const TExprValue& value, const TTextFormat& format)
{
    const QVariant& v = value.Value;
    // Null prints as empty text whatever the format.
    if (IsNull(v))
        return {};
    const TField* f = value.Field;
    // A numeric field counts as a number even when its value is stored as text. A date-like
    // display format is not applied to numbers.
    const bool number = IsNumberValue(v) || (f && f->IsNumeric());
    if (number) {
        const double d = Num(v);
        if (format.HideZeros && d == 0)
            return {};
        if (!format.DisplayFormat.isEmpty() && !IsDateFormat(format.DisplayFormat))
            return FormatFloat(format.DisplayFormat, d);
        if (f)
            return f->FormatValue(v);
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as 0.3.
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return QString::number(d, 'g', 15);
        return v.toString();
    }
    // For dates, a date display format wins, then the field's own format, then fixed
    // year-month-day patterns.
    const bool date = IsDateKind(f) || v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
    if (date) {
        if (IsDateFormat(format.DisplayFormat)) {
            const QDateTime dt = VariantToDateTime(v);
            return dt.isValid() ? FormatDelphiDate(format.DisplayFormat, dt) : v.toString();
        }
        if (f)
            return f->FormatValue(v);
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    if (v.typeId() == QMetaType::QTime) {
        if (IsDateFormat(format.DisplayFormat))
            return FormatDelphiDate(format.DisplayFormat, QDateTime(QDate(2000, 1, 1), v.toTime()));
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    }
    if (f)
        return f->FormatValue(v);
    // A bool with no field prints one of two fixed words.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    return v.toString();
}

QString ExpandText(const TTemplateText& text, const TReportData& data, const TEvalState& state, const TTextFormat& format,
                   QStringList* errors)
{
    QString out;
    for (const TTemplateText::Part& p : text.Parts()) {
        if (!p.Expr) {
            out += p.Literal;
            continue;
        }
        try {
            out += FormatExprValue(p.Expr->Evaluate(data, state), format);
        } catch (const EqdError& e) {
            if (errors)
                errors->append(QStringLiteral("[%1]: %2").arg(p.Expr->Source(), e.Message()));
            out += u'[' + p.Expr->Source() + u']';
        }
    }
    return out;
}

QString ExpandText(const QString& text, const TReportData& data, const TEvalState& state, const TTextFormat& format,
                   QStringList* errors)
{
    // Parses the text again on every call.
    return ExpandText(TTemplateText(text), data, state, format, errors);
}

QString FormatDelphiDate(const QString& format, const QDateTime& value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    bool afterHour = false;
    int i = 0;
    const int n = int(format.size());
    auto pad = [](int v, int width) { return QString::number(v).rightJustified(width, u'0'); };
    while (i < n) {
        const QChar c = format[i];
        // Quoted text is copied without the quotes; an unclosed quote copies the rest of the
        // format.
        if (c == u'\'' || c == u'"') {
            const int end = format.indexOf(c, i + 1);
            out += format.mid(i + 1, (end < 0 ? n : end) - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        const QChar lc = c.toLower();
        int run = 1;
        // A run of one letter in any case forms a single token, so "YYYY" and "yyyy" match.
        while (i + run < n && format[i + run].toLower() == lc)
            ++run;
        switch (lc.unicode()) {
        case 'y':
            // Runs of one or two y give the last two digits of the year; longer runs give four.
            out += run <= 2 ? pad(d.year() % 100, 2) : pad(d.year(), 4);
            break;
        case 'm':
            // Right after an h token, m or mm means minutes, so "hh:mm" shows hour and minute
            // while "dd mm" shows the month. Runs of three or more always give the month number
            // with a month suffix character.
            if (afterHour && run <= 2)
                out += run == 2 ? pad(t.minute(), 2) : QString::number(t.minute());
            else if (run == 1)
                out += QString::number(d.month());
            else if (run == 2)
                out += pad(d.month(), 2);
            else
                out += QString::number(d.month()) + QStringLiteral("月");
            break;
        case 'd':
            out += run == 1 ? QString::number(d.day()) : pad(d.day(), 2);
            break;
        case 'h':
            out += run == 1 ? QString::number(t.hour()) : pad(t.hour(), 2);
            break;
        case 'n':
            out += run == 1 ? QString::number(t.minute()) : pad(t.minute(), 2);
            break;
        case 's':
            out += run == 1 ? QString::number(t.second()) : pad(t.second(), 2);
            break;
        case 'z':
            // Any run of z gives three-digit milliseconds.
            out += pad(t.msec(), 3);
            break;
        default:
            // Any other character is copied as is, the whole run at once.
            out += format.mid(i, run);
            break;
        }
        // Non-letters such as ':' leave afterHour set, and any letter other than h clears it.
        if (lc == u'h')
            afterHour = true;
        else if (lc.isLetter())
            afterHour = false;
        i += run;
    }
    return out;
}
