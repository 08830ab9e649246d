/*
 * An in-memory table: a list of typed fields, rows owned by the set, and a view of row pointers
 * that the filter narrows and the sort orders, with a cursor into that view. Load copies rows in,
 * gives each row an increasing id for bookmarks, runs the calculated-field callback, and Rebuild
 * builds the view. Field reads and writes go through CurrentValue/SetCurrentValue, which route to
 * the row being calculated or filtered, else to the edit buffer while editing or inserting, else
 * to the current row. Edit and Append fill the buffer; Post copies it back, then either appends to
 * the view or rebuilds it. Filter text is tokenized, parsed into a TFilterNode tree and evaluated
 * per row. Signals keep bound views in step, and a disable counter silences most of them.
 */
#include "DataSet.h"

#include "Dialect.h"
#include "Errors.h"
#include "Numbers.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- values

namespace {
// Bool counts as a number here, so true compares as 1 against numeric values.
bool IsNumberType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
    case QMetaType::Long:
    case QMetaType::Short:
        return true;
    default:
        return false;
    }
}

bool IsDateType(const QVariant& v) { return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime; }

// The order matters: months "mm" become "MM" before minutes "nn" become "mm". "yyyy-mm-dd hh:nn"
// gives "yyyy-MM-dd HH:mm"; swapping the first two steps would turn the minutes into months.
QString DelphiToQtDateFormat(QString f)
{
    f.replace(QStringLiteral("mm"), QStringLiteral("MM"));
    f.replace(QStringLiteral("nn"), QStringLiteral("mm"));
    f.replace(QStringLiteral("hh"), QStringLiteral("HH"));
    return f;
}
} // namespace

// The ordering that sorting, filters and FindRow rely on: null sorts before everything, two
// numbers compare as doubles, dates compare as date-times when both sides convert, a number
// against text parses the text, and anything else falls back to case-insensitive text. Example: 10
// against "9" gives 1, where text order would put "10" first.
int CompareValues(const QVariant& a, const QVariant& b)
{
    const bool an = a.isNull() || !a.isValid();
    const bool bn = b.isNull() || !b.isValid();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (IsNumberType(a) && IsNumberType(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // When either side does not convert (for example "abc"), this branch falls through to the
    // tests below.
    if (IsDateType(a) || IsDateType(b)) {
        const QDateTime x = VariantToDateTime(a), y = VariantToDateTime(b);
        if (x.isValid() && y.isValid())
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (IsNumberType(a) || IsNumberType(b)) {
        bool ok1 = false, ok2 = false;
        const double x = a.toString().toDouble(&ok1), y = b.toString().toDouble(&ok2);
        if (ok1 && ok2)
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    // QString::compare may return any negative or positive value; every caller only looks at the
    // sign.
    return a.toString().compare(b.toString(), Qt::CaseInsensitive);
}

// ---------------------------------------------------------------- fields

TField::TField(TDataSet* ds, TFieldKind kind, QString name, int size, bool visible, QString label)
    : DisplayLabel(label.isEmpty() ? name : std::move(label))
    , Size(size < 0 ? 0 : size)
    , Visible(visible)
    , DisplayWidth(0)
    , m_ds(ds)
    , m_kind(kind)
    , m_name(std::move(name))
{
    // Currency fields get a thousands-separated, two-decimal display format, which FormatValue
    // hands to FormatFloat.
    if (kind == TFieldKind::Currency)
        DisplayFormat = QStringLiteral(",0.00");
    // Wide text columns start at a width that leaves room for the others; the operator widens them.
    DisplayWidth = Size > 0 ? std::min(Size, 20) : 10;
}

TCurrencyField::TCurrencyField(TDataSet* ds, QString name, bool visible, QString label)
    : TField(ds, TFieldKind::Currency, std::move(name), 0, visible, std::move(label))
{
}

// Turns an incoming value into the type stored for this field kind. Null, invalid, blank text in a
// non-text field, and text that cannot be converted all become null, so the result alone cannot
// tell bad input from an empty value; FindRow checks that difference itself.
QVariant TField::Normalize(const QVariant& v) const
{
    if (v.isNull() || !v.isValid())
        return QVariant();
    const bool isText = m_kind == TFieldKind::String || m_kind == TFieldKind::WideString || m_kind == TFieldKind::Memo;
    if (!isText && v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
        return QVariant();
    switch (m_kind) {
    case TFieldKind::Integer: {
        // Doubles round half away from zero: 2.5 gives 3, -2.5 gives -3.
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return int(std::llround(v.toDouble()));
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (ok)
            return int(n);
        // Text such as "3.7" fails the integer parse, is read as a double and rounds to 4.
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? QVariant(int(std::llround(d))) : QVariant();
    }
    case TFieldKind::Float:
    case TFieldKind::Currency: {
        bool ok = false;
        const double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    case TFieldKind::String:
    case TFieldKind::WideString:
    case TFieldKind::Memo:
        return v.toString();
    case TFieldKind::Boolean: {
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed().toLower();
            // Any other text, "false" and "no" included, becomes false rather than null.
            return s == u"true" || s == u"1" || s == u"yes" || s == u"是" || s == u"t";
        }
        return v.toBool();
    }
    case TFieldKind::Date: {
        const QDateTime dt = VariantToDateTime(v);
        // A Date field keeps only the date part of whatever converts.
        return dt.isValid() ? QVariant(dt.date()) : QVariant();
    }
    case TFieldKind::DateTime: {
        const QDateTime dt = VariantToDateTime(v);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case TFieldKind::Blob:
        return v.toByteArray();
    case TFieldKind::Variant:
        return v;
    }
    return v;
}

QVariant TField::Value() const { return m_ds->CurrentValue(m_index); }

void TField::SetValue(const QVariant& v)
{
    // Only String and WideString are cut to Size: with Size 5, "abcdefg" is stored as "abcde".
    // Memos are never cut.
    QVariant n = Normalize(v);
    if (Size > 0 && n.typeId() == QMetaType::QString && (m_kind == TFieldKind::String || m_kind == TFieldKind::WideString)) {
        const QString s = n.toString();
        if (s.size() > Size)
            n = s.left(Size);
    }
    // Throws unless the set is editing or inserting, or the call is made inside a calculated-field
    // or filter callback.
    m_ds->SetCurrentValue(m_index, n);
}

bool TField::IsNull() const
{
    const QVariant v = Value();
    return v.isNull() || !v.isValid();
}

// Null gives 0, a double is rounded, and other values are tried as int and then as text: "12.6"
// gives 13.
int TField::AsInteger() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::Double)
        return int(std::llround(v.toDouble()));
    bool ok = false;
    const int n = v.toInt(&ok);
    if (ok)
        return n;
    return int(std::llround(v.toString().toDouble()));
}

double TField::AsFloat() const
{
    const QVariant v = Value();
    return v.isNull() ? 0.0 : v.toDouble();
}

QString TField::AsString() const
{
    const QVariant v = Value();
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return DateToText(v.toDate());
    case QMetaType::QDateTime:
        return DateTimeToText(v.toDateTime());
    case QMetaType::Double:
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as "0.3".
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

bool TField::AsBoolean() const
{
    const QVariant v = Value();
    if (v.isNull())
        return false;
    // Accepts fewer true spellings than Normalize; stored Boolean fields already hold bools, so
    // this matters for text and Variant fields.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == u"true" || s == u"1" || s == u"t";
    }
    return v.toBool();
}

QDateTime TField::AsDateTime() const { return VariantToDateTime(Value()); }

QDate TField::AsDate() const { return AsDateTime().date(); }

QByteArray TField::AsBytes() const { return Value().toByteArray(); }

// Display text, unlike AsString: it follows the field kind and DisplayFormat rather than the type
// of the stored value.
QString TField::FormatValue(const QVariant& v) const
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (m_kind) {
    case TFieldKind::Integer:
    case TFieldKind::Float:
    case TFieldKind::Currency:
        // An Integer field with a DisplayFormat is also formatted as a double through FormatFloat.
        if (!DisplayFormat.isEmpty())
            return FormatFloat(DisplayFormat, v.toDouble());
        return m_kind == TFieldKind::Integer ? QString::number(v.toLongLong()) : QString::number(v.toDouble(), 'g', 15);
    case TFieldKind::Date:
        return VariantToDateTime(v).toString(DisplayFormat.isEmpty() ? QStringLiteral("yyyy-MM-dd") : DelphiToQtDateFormat(DisplayFormat));
    case TFieldKind::DateTime:
        return VariantToDateTime(v).toString(DisplayFormat.isEmpty() ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : DelphiToQtDateFormat(DisplayFormat));
    case TFieldKind::Boolean:
        return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case TFieldKind::Blob:
        return QStringLiteral("(二进制)");
    default:
        if (v.typeId() == QMetaType::QDate)
            return DateToText(v.toDate());
        if (v.typeId() == QMetaType::QDateTime)
            return DateTimeToText(v.toDateTime());
        if (v.typeId() == QMetaType::Double)
            return QString::number(v.toDouble(), 'g', 15);
        return v.toString();
    }
}

// ---------------------------------------------------------------- filter

struct TFilterNode {
    // And and Or use left and right, Not uses only left, and IsNull, NotNull, Like and NotLike
    // read the left operand only.
    enum Op { And, Or, Not, Cmp, IsNull, NotNull, Like, NotLike } op;
    // Cmp: "=", "<>", "<", ">", "<=", ">="
    QString cmp;
    std::shared_ptr<TFilterNode> left, right;
    // operands of a comparison: a field index (>= 0) or a literal
    int lField = -1, rField = -1;
    QVariant lValue, rValue;
    // Like: the pattern as parts, case-folded code points; -1 any run, -2 any one character.
    std::vector<char32_t> like;
};

namespace {
struct Token {
    enum Kind { Ident, Str, Num, Date, Op, LParen, RParen, End } kind;
    QString text;
};

// Splits filter text into tokens and throws EDatabaseError that quotes the whole text. A string
// may use either quote character, and the closing quote must match the opening one; a doubled
// quote inside it stands for one: 'O''Brien' gives O'Brien.
QList<Token> Tokenize(const QString& s)
{
    QList<Token> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto fail = [&](const QString& why) { throw EDatabaseError(QStringLiteral("过滤条件有误(%1): %2").arg(why, s)); };
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'(') {
            out.append({Token::LParen, QStringLiteral("(")});
            ++i;
        } else if (c == u')') {
            out.append({Token::RParen, QStringLiteral(")")});
            ++i;
        } else if (c == u'\'' || c == u'"') {
            QString text;
            ++i;
            bool closed = false;
            while (i < n) {
                if (s[i] == c) {
                    if (i + 1 < n && s[i + 1] == c) {
                        text += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                text += s[i++];
            }
            if (!closed)
                fail(QStringLiteral("引号不配对"));
            out.append({Token::Str, text});
        } else if (c == u'#') {
            // The text between the # signs is kept raw; the parser converts it with
            // VariantToDateTime.
            const qsizetype end = s.indexOf(u'#', i + 1);
            if (end < 0)
                fail(QStringLiteral("日期不完整"));
            out.append({Token::Date, s.mid(i + 1, end - i - 1)});
            i = end + 1;
        } else if (c == u'[') {
            // Brackets allow spaces and other characters in a field name; they cannot nest and
            // have no escape.
            const qsizetype end = s.indexOf(u']', i + 1);
            if (end < 0)
                fail(QStringLiteral("方括号不配对"));
            out.append({Token::Ident, s.mid(i + 1, end - i - 1)});
            i = end + 1;
        } else if (c == u'<' || c == u'>' || c == u'=' || c == u'!') {
            QString op(c);
            if (i + 1 < n && (s[i + 1] == u'=' || (c == u'<' && s[i + 1] == u'>')))
                op += s[i + 1];
            // "!=" is stored as "<>", so later code sees only one spelling of not-equal; a lone
            // "!" is refused.
            if (op == u"!=")
                op = QStringLiteral("<>");
            else if (op == u"!")
                fail(QStringLiteral("无法识别的符号"));
            out.append({Token::Op, op});
            // Advances by the operator's length in the source text.
            i += op.size() == 2 || s.mid(i, 2) == u"!=" ? 2 : 1;
        } else if (c.isDigit() || ((c == u'-' || c == u'.') && i + 1 < n && s[i + 1].isDigit())) {
            qsizetype j = i + 1;
            while (j < n && (s[j].isDigit() || s[j] == u'.'))
                ++j;
            out.append({Token::Num, s.mid(i, j - i)});
            i = j;
        } else if (c.isLetter() || c == u'_' || c.unicode() > 127) {
            qsizetype j = i + 1;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == u'_' || s[j].unicode() > 127))
                ++j;
            out.append({Token::Ident, s.mid(i, j - i)});
            i = j;
        } else {
            fail(QStringLiteral("无法识别的符号 %1").arg(c));
        }
    }
    // The End token lets Peek always find a token at the end of the text.
    out.append(Token{Token::End, QString()});
    return out;
}

// A like pattern as matchable parts. % and * stand for any run of characters, _ and ? for
// any one character (code point, so that characters outside the basic plane count once); the
// escape character makes the next character literal. Literals are case-folded.
constexpr char32_t kLikeAny = char32_t(-1);
constexpr char32_t kLikeOne = char32_t(-2);

// Example: "A_%" gives 'a', one-character, any-run. With escape "\", the pattern "50\%" gives '5',
// '0', '%' as a plain character. An escape character at the very end has nothing after it and is
// treated like any other character. The wildcard markers lie above every Unicode code point, so
// they never match a real character.
std::vector<char32_t> LikeParts(const QString& pattern, const QString& escape)
{
    const QList<uint> cps = pattern.toCaseFolded().toUcs4();
    const QList<uint> esc = escape.toCaseFolded().toUcs4();
    const bool hasEscape = !esc.isEmpty();
    std::vector<char32_t> out;
    for (qsizetype i = 0; i < cps.size(); ++i) {
        const uint c = cps[i];
        if (hasEscape && c == esc.first() && i + 1 < cps.size())
            out.push_back(char32_t(cps[++i]));
        else if (c == '%' || c == '*')
            out.push_back(kLikeAny);
        else if (c == '_' || c == '?')
            out.push_back(kLikeOne);
        else
            out.push_back(char32_t(c));
    }
    return out;
}

// Wildcard match with one backtrack point per run (linear in practice, never exponential).
bool LikeMatches(const std::vector<char32_t>& parts, const QString& text)
{
    const QList<uint> t = text.toCaseFolded().toUcs4();
    size_t p = 0, star = size_t(-1);
    qsizetype i = 0, mark = 0;
    while (i < t.size()) {
        if (p < parts.size() && parts[p] == kLikeAny) {
            star = p++;
            mark = i;
        } else if (p < parts.size() && (parts[p] == kLikeOne || parts[p] == char32_t(t[i]))) {
            ++p;
            ++i;
        } else if (star != size_t(-1)) {
            p = star + 1;
            i = ++mark;
        } else {
            return false;
        }
    }
    // Trailing runs match nothing, so "ab%" matches "ab".
    while (p < parts.size() && parts[p] == kLikeAny)
        ++p;
    return p == parts.size();
}

// A recursive-descent parser in which or binds loosest, then and, then not, then parentheses and
// comparisons, so "a=1 or b=2 and c=3" means a=1 or (b=2 and c=3). Field names become indices at
// parse time, which is why the filter is parsed again whenever the fields may have changed.
class FilterParser {
public:
    FilterParser(const TDataSet& ds, const QString& text) : m_ds(ds), m_text(text), m_tokens(Tokenize(text)) {}

    std::shared_ptr<TFilterNode> Parse()
    {
        auto node = ParseOr();
        // Refuses leftovers such as "a=1 b=2".
        if (Peek().kind != Token::End)
            Fail(QStringLiteral("多余的内容"));
        return node;
    }

private:
    const Token& Peek() const { return m_tokens[m_pos]; }
    // Taking the End token is always followed by a throw, so m_pos never moves past the last token
    // and is then read.
    Token Take() { return m_tokens[m_pos++]; }
    bool IsWord(const char* w) const
    {
        return Peek().kind == Token::Ident && Peek().text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    [[noreturn]] void Fail(const QString& why) const
    {
        throw EDatabaseError(QStringLiteral("过滤条件有误(%1): %2").arg(why, m_text));
    }

    std::shared_ptr<TFilterNode> ParseOr()
    {
        auto left = ParseAnd();
        // Chains build to the left: a or b or c becomes (a or b) or c.
        while (IsWord("or")) {
            Take();
            auto n = std::make_shared<TFilterNode>();
            n->op = TFilterNode::Or;
            n->left = left;
            n->right = ParseAnd();
            left = n;
        }
        return left;
    }

    std::shared_ptr<TFilterNode> ParseAnd()
    {
        auto left = ParseNot();
        while (IsWord("and")) {
            Take();
            auto n = std::make_shared<TFilterNode>();
            n->op = TFilterNode::And;
            n->left = left;
            n->right = ParseNot();
            left = n;
        }
        return left;
    }

    std::shared_ptr<TFilterNode> ParseNot()
    {
        if (IsWord("not")) {
            Take();
            auto n = std::make_shared<TFilterNode>();
            n->op = TFilterNode::Not;
            // Recursive, so "not not x" is accepted.
            n->left = ParseNot();
            return n;
        }
        if (Peek().kind == Token::LParen) {
            Take();
            auto n = ParseOr();
            if (Take().kind != Token::RParen)
                Fail(QStringLiteral("括号不配对"));
            return n;
        }
        return ParseComparison();
    }

    // An operand: field index or literal value.
    void ParseOperand(int& field, QVariant& value, bool& isNull)
    {
        const Token t = Take();
        isNull = false;
        switch (t.kind) {
        case Token::Str:
            value = t.text;
            return;
        case Token::Num:
            value = t.text.toDouble();
            return;
        case Token::Date:
            value = VariantToDateTime(t.text);
            return;
        case Token::Ident: {
            if (t.text.compare(u"null", Qt::CaseInsensitive) == 0) {
                isNull = true;
                return;
            }
            if (t.text.compare(u"true", Qt::CaseInsensitive) == 0 || t.text.compare(u"false", Qt::CaseInsensitive) == 0) {
                value = t.text.compare(u"true", Qt::CaseInsensitive) == 0;
                return;
            }
            const TField* f = m_ds.FindField(t.text);
            if (!f)
                Fail(QStringLiteral("字段 %1 不存在").arg(t.text));
            field = f->Index();
            return;
        }
        default:
            Fail(QStringLiteral("缺少比较的对象"));
        }
    }

    // Accepts "x is [not] null", "x [not] like 'p' [escape 'c']" and "x op y". The like pattern
    // must be a string literal, while the left side may be a field or a literal.
    std::shared_ptr<TFilterNode> ParseComparison()
    {
        auto n = std::make_shared<TFilterNode>();
        bool lNull = false, rNull = false;
        ParseOperand(n->lField, n->lValue, lNull);
        if (IsWord("is")) {
            Take();
            bool negate = false;
            if (IsWord("not")) {
                Take();
                negate = true;
            }
            if (!IsWord("null"))
                Fail(QStringLiteral("is 后面应为 null"));
            Take();
            n->op = negate ? TFilterNode::NotNull : TFilterNode::IsNull;
            return n;
        }
        bool notLike = false;
        // After an operand, "not" is only allowed before like; "a not = 1" is refused.
        if (IsWord("not")) {
            Take();
            notLike = true;
            if (!IsWord("like"))
                Fail(QStringLiteral("not 后面应为 like"));
        }
        if (IsWord("like")) {
            Take();
            const Token p = Take();
            if (p.kind != Token::Str)
                Fail(QStringLiteral("like 后面应为文字"));
            QString escape;
            if (IsWord("escape")) {
                Take();
                const Token e = Take();
                // Exactly one code point, so a character outside the basic plane (two UTF-16
                // units) is allowed.
                if (e.kind != Token::Str || e.text.toUcs4().size() != 1)
                    Fail(QStringLiteral("escape 后面应为一个字符"));
                escape = e.text;
            }
            n->op = notLike ? TFilterNode::NotLike : TFilterNode::Like;
            n->like = LikeParts(p.text, escape);
            return n;
        }
        const Token op = Take();
        if (op.kind != Token::Op)
            Fail(QStringLiteral("缺少比较符号"));
        ParseOperand(n->rField, n->rValue, rNull);
        // Comparisons with null become null tests, and the swap puts the real operand on the left,
        // where Eval reads it: "null <> [Name]" becomes NotNull on Name, while "x < null" is
        // refused.
        if (lNull || rNull) {
            if (lNull && rNull)
                Fail(QStringLiteral("不能比较两个空值"));
            if (lNull) {
                std::swap(n->lField, n->rField);
                std::swap(n->lValue, n->rValue);
            }
            if (op.text == u"=")
                n->op = TFilterNode::IsNull;
            else if (op.text == u"<>")
                n->op = TFilterNode::NotNull;
            else
                Fail(QStringLiteral("空值只能用 = 或 <> 比较"));
            return n;
        }
        // The operator stays as text and is matched again in Eval for each row.
        n->op = TFilterNode::Cmp;
        n->cmp = op.text;
        return n;
    }

    const TDataSet& m_ds;
    QString m_text;
    QList<Token> m_tokens;
    int m_pos = 0;
};

// Evaluates a node against one row's values by field index; and and or stop early once the result
// is known.
bool Eval(const TFilterNode& n, const QVector<QVariant>& row)
{
    auto operand = [&](int field, const QVariant& v) { return field >= 0 ? row[field] : v; };
    switch (n.op) {
    case TFilterNode::And:
        return Eval(*n.left, row) && Eval(*n.right, row);
    case TFilterNode::Or:
        return Eval(*n.left, row) || Eval(*n.right, row);
    case TFilterNode::Not:
        return !Eval(*n.left, row);
    case TFilterNode::IsNull: {
        const QVariant v = operand(n.lField, n.lValue);
        return v.isNull() || !v.isValid();
    }
    case TFilterNode::NotNull: {
        const QVariant v = operand(n.lField, n.lValue);
        return !(v.isNull() || !v.isValid());
    }
    case TFilterNode::Like:
    case TFilterNode::NotLike: {
        const QVariant v = operand(n.lField, n.lValue);
        // Null fails both Like and NotLike, so "not like" also leaves out rows where the value is
        // null.
        if (v.isNull())
            return false;
        // A date is matched against its DateToText text; other values, date-times included, use
        // toString.
        const QString text = v.typeId() == QMetaType::QDate ? DateToText(v.toDate()) : v.toString();
        const bool m = LikeMatches(n.like, text);
        return n.op == TFilterNode::Like ? m : !m;
    }
    case TFilterNode::Cmp: {
        const QVariant a = operand(n.lField, n.lValue), b = operand(n.rField, n.rValue);
        const bool an = a.isNull() || !a.isValid(), bn = b.isNull() || !b.isValid();
        // When either side is null only "<>" can hold, and only if the other side is not null.
        // "[Qty] > 0" is false for a null Qty; "= null" is handled as IsNull by the parser.
        if (an || bn)
            return n.cmp == u"<>" && an != bn;
        const int c = CompareValues(a, b);
        if (n.cmp == u"=")
            return c == 0;
        if (n.cmp == u"<>")
            return c != 0;
        if (n.cmp == u"<")
            return c < 0;
        if (n.cmp == u">")
            return c > 0;
        if (n.cmp == u"<=")
            return c <= 0;
        if (n.cmp == u">=")
            return c >= 0;
        // Any other operator text matches no row.
        return false;
    }
    }
    return false;
}
} // namespace

// ---------------------------------------------------------------- data set

TDataSet::TDataSet(QObject* parent) : QObject(parent) {}

TDataSet::~TDataSet() = default;

TField* TDataSet::AddField(TFieldKind kind, const QString& name, int size, bool visible, const QString& label)
{
    // Currency ignores size: TCurrencyField always passes 0.
    if (kind == TFieldKind::Currency)
        return AddField(std::make_unique<TCurrencyField>(this, name, visible, label));
    return AddField(std::make_unique<TField>(this, kind, name, size, visible, label));
}

TField* TDataSet::AddField(std::unique_ptr<TField> field)
{
    // Fields are fixed while the set is open, because every row was sized to the field count at
    // Load; m_index is the field's position.
    if (Active())
        throw EDatabaseError(QStringLiteral("数据集已打开,不能再添加字段 %1").arg(field->FieldName()));
    // Names clash without regard to case: "Name" and "NAME" cannot both exist.
    if (FindField(field->FieldName()))
        throw EDatabaseError(QStringLiteral("字段 %1 重复").arg(field->FieldName()));
    field->m_index = int(m_fields.size());
    m_fields.push_back(std::move(field));
    return m_fields.back().get();
}

void TDataSet::ClearFields()
{
    // Closing first drops rows sized for the old fields, and the parsed filter and sort go because
    // they hold field indices. Their texts stay and are parsed again at the next Load, which
    // throws if a named field is gone.
    Close();
    m_fields.clear();
    m_sort.clear();
    m_filter.reset();
    Q_EMIT LayoutChanged(); // views must drop their columns before they read them again
}

void TDataSet::TruncateFields(int count)
{
    // The parsed sort and filter may still name removed indices; Load parses both again before
    // they are used.
    if (Active())
        Close();
    if (count < int(m_fields.size())) {
        m_fields.resize(size_t(count));
        Q_EMIT LayoutChanged();
    }
}

TField* TDataSet::FindField(const QString& name) const
{
    // A linear, case-insensitive search that returns the first match.
    for (const auto& f : m_fields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const
{
    TField* f = FindField(name);
    if (!f)
        throw EDatabaseError(QStringLiteral("字段 %1 不存在").arg(name));
    return f;
}

QList<TField*> TDataSet::Fields() const
{
    QList<TField*> out;
    for (const auto& f : m_fields)
        out.append(f.get());
    return out;
}

// Opens with the current fields and no rows, and runs the same filter and sort checks as any Load.
void TDataSet::CreateDataSet() { Load({}); }

// RowsReset is sent even while controls are disabled; the filter and sort texts are kept.
void TDataSet::Close()
{
    m_rows.clear();
    m_view.clear();
    m_cur = -1;
    m_eof = m_bof = true;
    m_editRow = nullptr;
    m_buffer.clear();
    m_state = TDataSetState::Inactive;
    Q_EMIT RowsReset();
}

void TDataSet::Load(std::vector<QVector<QVariant>>&& rows)
{
    // Re-resolve the filter and sort against the (possibly new) fields before anything is
    // replaced, so that a failure leaves the set as it was.
    auto filter = m_filterText.trimmed().isEmpty() ? nullptr : FilterParser(*this, m_filterText).Parse();
    auto sort = ParseSort(m_sortText);
    // The view points into the rows about to be freed.
    m_view.clear();
    m_cur = -1;
    m_bof = m_eof = true;
    m_rows.clear();
    m_rows.reserve(rows.size());
    for (auto& values : rows) {
        // Each row is padded with nulls or cut to the field count, so short or long input rows are
        // both accepted.
        values.resize(FieldCount());
        // m_nextId is never reset in this file, so a bookmark taken before a Load never matches a
        // row loaded afterwards.
        m_rows.push_back(std::make_unique<Row>(Row{m_nextId++, std::move(values)}));
    }
    m_state = TDataSetState::Browse;
    m_editRow = nullptr;
    m_buffer.clear();
    m_filter = std::move(filter);
    m_sort = std::move(sort);
    // Calculated values are filled in before Rebuild, so the filter and sort can use them.
    for (auto& r : m_rows)
        CalcRow(*r);
    // The cursor was set to -1 above, so with no bookmark Rebuild clamps it to the first row (or
    // leaves -1 when there are no rows).
    Rebuild(0);
    Q_EMIT LayoutChanged();
}

void TDataSet::RequireActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("数据集没有打开"));
}

// Any move through this posts a pending edit first; if BeforePost throws, the move does not
// happen.
void TDataSet::RequireBrowse()
{
    RequireActive();
    if (m_state == TDataSetState::Edit || m_state == TDataSetState::Insert)
        Post();
}

TDataSet::Row* TDataSet::CurrentRow() const
{
    if (m_cur < 0 || m_cur >= int(m_view.size()))
        return nullptr;
    return m_view[size_t(m_cur)];
}

// Order of precedence: the row being calculated or filtered, then the edit buffer, then the
// current row; with no current row the result is null.
QVariant TDataSet::CurrentValue(int index) const
{
    if (m_calcRow)
        return m_calcRow->values[index];
    if (m_state == TDataSetState::Edit || m_state == TDataSetState::Insert)
        return m_buffer[index];
    const Row* r = CurrentRow();
    return r ? r->values[index] : QVariant();
}

void TDataSet::SetCurrentValue(int index, const QVariant& v)
{
    // Inside a callback, writes go straight into that row without needing edit state.
    if (m_calcRow) {
        m_calcRow->values[index] = v;
        return;
    }
    if (m_state != TDataSetState::Edit && m_state != TDataSetState::Insert)
        throw EDatabaseError(QStringLiteral("数据集不在编辑状态,不能修改字段 %1").arg(m_fields[size_t(index)]->FieldName()));
    m_buffer[index] = v;
}

void TDataSet::CalcRow(Row& r)
{
    if (!OnCalcFields)
        return;
    // m_calcRow sends every field access inside the callback to r, and it is cleared again even
    // when the callback throws.
    m_calcRow = &r;
    try {
        OnCalcFields(*this);
    } catch (...) {
        m_calcRow = nullptr;
        throw;
    }
    m_calcRow = nullptr;
}

bool TDataSet::Accept(const Row& r)
{
    // With filtering off, neither the filter text nor OnFilterRecord applies; with filtering on
    // and no filter text, only the callback decides.
    if (!m_filtered)
        return true;
    if (m_filter && !Eval(*m_filter, r.values))
        return false;
    if (OnFilterRecord) {
        m_calcRow = const_cast<Row*>(&r);
        bool ok = false;
        try {
            ok = OnFilterRecord(*this);
        } catch (...) {
            m_calcRow = nullptr;
            throw;
        }
        m_calcRow = nullptr;
        return ok;
    }
    return true;
}

// A linear search; a row hidden by the filter gives -1.
int TDataSet::ViewIndexOf(TBookmark id) const
{
    for (size_t i = 0; i < m_view.size(); ++i)
        if (m_view[i]->id == id)
            return int(i);
    return -1;
}

// Rebuilds the view from all rows. The row with bookmark keep stays current if it is still
// visible; otherwise the old position is clamped. Example: cursor at index 7 and a filter that
// leaves 3 rows without the kept row gives index 2.
void TDataSet::Rebuild(TBookmark keep)
{
    const int oldCur = m_cur;
    m_view.clear();
    m_view.reserve(m_rows.size());
    for (auto& r : m_rows)
        if (Accept(*r))
            m_view.push_back(r.get());
    if (!m_sort.isEmpty()) {
        // The stable sort keeps load and insert order among rows with equal keys.
        std::stable_sort(m_view.begin(), m_view.end(), [this](const Row* a, const Row* b) {
            for (const auto& [col, desc] : m_sort) {
                const int c = CompareValues(a->values[col], b->values[col]);
                if (c != 0)
                    return desc ? c > 0 : c < 0;
            }
            return false;
        });
    }
    int cur = keep ? ViewIndexOf(keep) : -1;
    if (cur < 0)
        cur = m_view.empty() ? -1 : std::clamp(oldCur, 0, int(m_view.size()) - 1);
    m_cur = cur;
    m_bof = m_eof = m_view.empty();
    Q_EMIT RowsReset();
    // Called even when the cursor stayed on the same row, so AfterScroll runs after every rebuild.
    Scrolled();
}

void TDataSet::Resync()
{
    // A pending edit is posted first: the row being edited must stay the current one.
    RequireBrowse();
    // Taken after the post, so the bookmark is that of the row just saved.
    const Row* r = CurrentRow();
    for (auto& row : m_rows)
        CalcRow(*row);
    Rebuild(r ? r->id : 0);
}

void TDataSet::Scrolled()
{
    // Both the signal and AfterScroll stay silent while m_disabled is above zero.
    if (m_disabled == 0)
        Q_EMIT CurrentChanged(m_cur);
    if (AfterScroll && m_disabled == 0)
        AfterScroll(*this);
}

void TDataSet::EnableControls()
{
    // Only the enable that brings the count back to zero sends the signals; an extra enable at
    // zero is ignored, and AfterScroll is not called here.
    if (m_disabled > 0 && --m_disabled == 0) {
        Q_EMIT RowsReset();
        Q_EMIT CurrentChanged(m_cur);
    }
}

void TDataSet::SetRecNo(int row)
{
    RequireBrowse();
    if (m_view.empty())
        return;
    // Out-of-range rows are clamped: -5 gives 0, 99 gives the last row.
    m_cur = std::clamp(row, 0, int(m_view.size()) - 1);
    m_bof = m_eof = false;
    Scrolled();
}

void TDataSet::First()
{
    RequireBrowse();
    m_cur = m_view.empty() ? -1 : 0;
    m_bof = true;
    // Bof is always set, Eof only when there are no rows.
    m_eof = m_view.empty();
    Scrolled();
}

void TDataSet::Last()
{
    RequireBrowse();
    m_cur = int(m_view.size()) - 1;
    m_eof = true;
    m_bof = m_view.empty();
    Scrolled();
}

void TDataSet::Next()
{
    RequireBrowse();
    m_bof = false;
    if (m_cur + 1 < int(m_view.size())) {
        ++m_cur;
        Scrolled();
    } else {
        // Moving past the last row sets Eof without a scroll event, which ends a "while not Eof:
        // Next" loop.
        m_eof = true;
    }
}

void TDataSet::Prior()
{
    RequireBrowse();
    m_eof = false;
    if (m_cur > 0) {
        --m_cur;
        Scrolled();
    } else {
        m_bof = true;
    }
}

void TDataSet::Append()
{
    RequireBrowse();
    m_buffer = QVector<QVariant>(FieldCount());
    // The state is set before OnNewRecord runs, so the callback can fill defaults through the
    // fields' SetValue.
    m_state = TDataSetState::Insert;
    if (OnNewRecord)
        OnNewRecord(*this);
}

void TDataSet::Edit()
{
    RequireActive();
    // A second Edit while editing or inserting keeps the buffer as it is.
    if (m_state == TDataSetState::Edit || m_state == TDataSetState::Insert)
        return;
    Row* r = CurrentRow();
    if (!r) {
        Append(); // an empty set edits a new row, as bound controls expect
        return;
    }
    m_editRow = r;
    m_buffer = r->values;
    m_state = TDataSetState::Edit;
}

void TDataSet::Post()
{
    if (m_state != TDataSetState::Edit && m_state != TDataSetState::Insert)
        return;
    // Runs before anything is stored, so a throw leaves the set in edit state with its buffer
    // intact.
    if (BeforePost)
        BeforePost(*this);
    TBookmark id;
    if (m_state == TDataSetState::Insert) {
        m_rows.push_back(std::make_unique<Row>(Row{m_nextId++, m_buffer}));
        id = m_rows.back()->id;
        CalcRow(*m_rows.back());
    } else {
        m_editRow->values = m_buffer;
        id = m_editRow->id;
        CalcRow(*m_editRow);
    }
    const bool wasInsert = m_state == TDataSetState::Insert;
    m_state = TDataSetState::Browse;
    m_buffer.clear();
    m_editRow = nullptr;
    // With filtering off and no sort, the view order is insertion order: a new row goes last and
    // becomes current, and an edited row is simply reported as changed.
    if (!m_filtered && m_sort.isEmpty()) {
        // Cheap path: no re-ordering needed.
        if (wasInsert) {
            if (m_disabled == 0)
                Q_EMIT RowAboutToBeInserted(int(m_view.size()));
            m_view.push_back(m_rows.back().get());
            m_cur = int(m_view.size()) - 1;
            m_bof = m_eof = false;
            if (m_disabled == 0)
                Q_EMIT RowInserted(m_cur);
            Scrolled();
        } else if (m_disabled == 0) {
            Q_EMIT RowChanged(m_cur);
        }
    } else {
        // A filter or sort can move or hide the row; Rebuild keeps it current when it is visible,
        // or else clamps the old position.
        Rebuild(id);
    }
    // Runs after the view and cursor are up to date.
    if (AfterPost)
        AfterPost(*this);
}

void TDataSet::Cancel()
{
    // An inserted row was never added to the rows, so nothing has to be removed and no signal is
    // sent.
    if (m_state == TDataSetState::Edit || m_state == TDataSetState::Insert) {
        m_state = TDataSetState::Browse;
        m_buffer.clear();
        m_editRow = nullptr;
    }
}

void TDataSet::Delete()
{
    RequireActive();
    // While inserting, Delete only discards the new row; the current row stays.
    if (m_state == TDataSetState::Insert) {
        Cancel();
        return;
    }
    Cancel();
    Row* r = CurrentRow();
    if (!r)
        return;
    const int at = m_cur;
    if (m_disabled == 0)
        Q_EMIT RowAboutToBeRemoved(at);
    m_view.erase(m_view.begin() + at);
    auto it = std::find_if(m_rows.begin(), m_rows.end(), [r](const auto& p) { return p.get() == r; });
    m_rows.erase(it);
    // The cursor keeps its index and so lands on the next row; deleting the last of 5 rows (index
    // 4) moves it to index 3.
    if (m_cur >= int(m_view.size()))
        m_cur = int(m_view.size()) - 1;
    m_bof = m_eof = m_view.empty();
    if (m_disabled == 0)
        Q_EMIT RowRemoved(at);
    Scrolled();
}

void TDataSet::EmptyDataSet()
{
    RequireActive();
    // Keeps the fields, the filter and the sort; only the rows go, and any pending edit is
    // dropped.
    Cancel();
    m_rows.clear();
    m_view.clear();
    m_cur = -1;
    m_bof = m_eof = true;
    Q_EMIT RowsReset();
    Scrolled();
}

// The field names are separated by ';' and each value is normalized to its field's kind; the
// result is an index into the filtered, sorted view, not into all rows.
int TDataSet::FindRow(const QString& fields, const QVariantList& values, bool caseInsensitive, bool partialKey) const
{
    RequireActive();
    QList<int> cols;
    for (const QString& name : fields.split(u';', Qt::SkipEmptyParts))
        cols.append(FieldByName(name.trimmed())->Index());
    if (cols.size() != values.size())
        throw EDatabaseError(QStringLiteral("定位字段与取值个数不符: %1").arg(fields));
    QVector<QVariant> wanted;
    for (int i = 0; i < cols.size(); ++i) {
        const QVariant& given = values[i];
        QVariant n = m_fields[size_t(cols[i])]->Normalize(given);
        // A value the field cannot hold (text that is no number) matches nothing; it is not null.
        const bool blank = given.typeId() == QMetaType::QString && given.toString().trimmed().isEmpty();
        // An Integer field given "abc" matches no row, while "" becomes null and matches rows
        // whose value is null.
        if (n.isNull() && !given.isNull() && given.isValid() && !blank)
            return -1;
        wanted.append(n);
    }
    for (size_t r = 0; r < m_view.size(); ++r) {
        bool match = true;
        for (int i = 0; i < cols.size() && match; ++i) {
            const QVariant& have = m_view[r]->values[cols[i]];
            const QVariant& want = wanted[i];
            // Null matches only null.
            if (want.isNull() || have.isNull()) {
                match = want.isNull() && have.isNull();
            } else if (want.typeId() == QMetaType::QString) {
                const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
                const QString h = have.toString();
                // The case setting only affects text values; with partialKey, "ab" matches "Abc"
                // when case is ignored.
                match = partialKey ? h.startsWith(want.toString(), cs) : h.compare(want.toString(), cs) == 0;
            } else {
                // Non-text values compare through CompareValues, so 3 matches 3.0.
                match = CompareValues(have, want) == 0;
            }
        }
        if (match)
            return int(r);
    }
    return -1;
}

bool TDataSet::Locate(const QString& fields, const QVariantList& values, bool caseInsensitive, bool partialKey)
{
    // A pending edit is posted before the search; when nothing is found the cursor stays where it
    // was.
    RequireBrowse();
    const int r = FindRow(fields, values, caseInsensitive, partialKey);
    if (r < 0)
        return false;
    m_cur = r;
    m_bof = m_eof = false;
    Scrolled();
    return true;
}

// Searches without moving the cursor: no post, no scroll events, bound views undisturbed.
QVariant TDataSet::Lookup(const QString& keyFields, const QVariantList& keyValues, const QString& resultField)
{
    // The result field is checked before the search, so a wrong name throws even when no row would
    // match. The match is case-sensitive and on whole values.
    const int col = FieldByName(resultField)->Index();
    const int r = FindRow(keyFields, keyValues, false, false);
    return r < 0 ? QVariant() : m_view[size_t(r)]->values[col];
}

TBookmark TDataSet::GetBookmark() const
{
    const Row* r = CurrentRow();
    // 0 stands for no current row.
    return r ? r->id : 0;
}

// False both for deleted rows and for rows the filter hides.
bool TDataSet::BookmarkValid(TBookmark b) const { return b != 0 && ViewIndexOf(b) >= 0; }

void TDataSet::GotoBookmark(TBookmark b)
{
    RequireBrowse();
    const int i = ViewIndexOf(b);
    if (i < 0)
        throw EDatabaseError(QStringLiteral("记录已不存在"));
    m_cur = i;
    m_bof = m_eof = false;
    Scrolled();
}

void TDataSet::SetFilterText(const QString& text)
{
    // Parsed before anything is stored, so bad text throws and keeps the old filter. The new text
    // only takes effect at once when the set is open and filtering is on.
    m_filter = text.trimmed().isEmpty() ? nullptr : FilterParser(*this, text).Parse();
    m_filterText = text;
    if (Active() && m_filtered)
        Resync();
}

void TDataSet::SetFiltered(bool on)
{
    if (m_filtered == on)
        return;
    m_filtered = on;
    if (Active())
        Resync();
}

void TDataSet::SetSort(const QString& text)
{
    // Parsed first, so an unknown field throws before a pending edit is posted or the order
    // changes.
    QVector<QPair<int, bool>> sort = ParseSort(text);
    if (Active())
        RequireBrowse();
    m_sort = std::move(sort);
    m_sortText = text;
    if (Active()) {
        const Row* r = CurrentRow();
        Rebuild(r ? r->id : 0);
    }
}

// "Name DESC, [Unit Price]" gives Name descending and Unit Price ascending. The direction word may
// be in any case, and a name of several words works without brackets because the words are joined
// again. An unknown name throws.
QVector<QPair<int, bool>> TDataSet::ParseSort(const QString& text) const
{
    QVector<QPair<int, bool>> sort;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        if (part.trimmed().isEmpty())
            continue; // "Name, " or a blank sort
        QStringList words = part.simplified().split(u' ');
        bool desc = false;
        if (words.size() > 1) {
            const QString dir = words.last().toUpper();
            if (dir == u"DESC" || dir == u"ASC") {
                desc = dir == u"DESC";
                words.removeLast();
            }
        }
        QString name = words.join(u' ');
        if (name.startsWith(u'[') && name.endsWith(u']'))
            name = name.mid(1, name.size() - 2);
        sort.append({FieldByName(name)->Index(), desc});
    }
    return sort;
}

QVariant TDataSet::ValueAt(int row, int col) const
{
    if (row < 0 || row >= int(m_view.size()))
        return {};
    // The current row under Edit shows its unsaved buffer; a row being inserted is not in the view
    // yet.
    if (row == m_cur && (m_state == TDataSetState::Edit))
        return m_buffer[col];
    return m_view[size_t(row)]->values[col];
}

void TDataSet::SetValueAt(int row, int col, const QVariant& v)
{
    // One cell means one full post: moving the cursor commits any pending edit first, and the Post
    // at the end may re-sort or hide the row.
    SetRecNo(row);
    Edit();
    m_fields[size_t(col)]->SetValue(v);
    Post();
}
