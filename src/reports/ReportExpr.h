#pragma once
// What a template sees of a print job, and the expression language of its texts.
//
// Text items mix plain text with expressions in square brackets: "单号: [d0.Code]".
//   d1.WareName            a field of data set d1 (names without case); the current row inside
//                          a MasterData band of d1 (its group's last row in group and data
//                          footers), the first row anywhere else. A missing data set or field
//                          gives an empty value, never an error.
//   u_Company, u.u_Company a variable of the job (unknown names give an empty value)
//   Page, TotalPages, Line the page number, the page count, the row number (1-based) in the
//                          current data band
//   Date, Time, Now        when the rendering started
//   'text', 12.5           literals ('' inside quotes is one quote)
//   + - * /                arithmetic; + joins when either side is text
//   = <> < > <= >=, and, or, not
// Functions (names without case):
//   Sum(x) Avg(x) Min(x) Max(x) Count(x)   over the rows of the data set x refers to: all rows,
//                          or the rows of the current group inside a group footer.
//                          Count(d1) counts d1's rows.
//   MoneyInWords(x)        amount in Chinese capitals (壹佰元整...)
//   FormatFloat(fmt, x)    "#,0.00", "0.##", "0.00;-0.00;" ...
//   FormatDate(fmt, x)     "yyyy-mm-dd", "yyyy年m月d日", "hh:nn" (also FormatDateTime)
//   Show1(name, n)         the job's flag name+n as a number, 1 when the job has none
//   IIf(cond, a, b), Round(x, n), Abs(x), Trim(s), Copy(s, from1, count), Length(s)
//   FieldList(d1)          "label: value" of every visible, non-empty field of d1's first row
//                          (a report's conditions)
// A value read from a field keeps the field's display format (Sum, Min, Max of a field too).
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class TDataSet;
class TField;

// The data of a print job as templates see it.
struct TReportData {
    QList<QPair<QString, TDataSet*>> DataSets; // "d0", "d1", ... in the order added
    QStringList VariableNames;                 // the field names of "u"
    QStringList VariableValues;                // parallel to VariableNames
    QStringList Flags;                         // "name=value", read by Show1

    // Without case; nullptr when missing.
    TDataSet* FindDataSet(const QString& name) const;
    // The first variable of that name (without case).
    bool FindVariable(const QString& name, QString* value = nullptr) const;
    // The flag name followed by the decimal n, as a number; 1 when there is none.
    int Show1(const QString& name, int n) const;
};

// Where an expression is evaluated: the rows in force and the page.
struct TEvalState {
    QMap<QString, int> Rows;                   // data set name (lower case) -> current row
    QMap<QString, QPair<int, int>> Ranges;     // data set name (lower case) -> rows [first, last) aggregated
    int Page = 1;
    int TotalPages = 1;
    int Line = 0;
    QDateTime Now = QDateTime::currentDateTime();
};

// A value with the field it came from, so that it prints in that field's display format.
struct TExprValue {
    QVariant Value;
    const TField* Field = nullptr;
};

class TExprNode;

// One parsed expression (without the brackets). Parsing errors are kept, not thrown, so a
// template with a typing error still prints everything else.
class TExpression {
public:
    TExpression();
    explicit TExpression(const QString& source);
    ~TExpression();
    TExpression(TExpression&&) noexcept;
    TExpression& operator=(TExpression&&) noexcept;

    const QString& Source() const { return m_source; }
    bool Ok() const { return m_error.isEmpty(); }
    const QString& Error() const { return m_error; }
    // Evaluates; an error while evaluating (unknown function, bad argument) throws EqdError.
    TExprValue Evaluate(const TReportData& data, const TEvalState& state) const;
    // Names of the data sets the expression reads fields of (lower case, in order of appearance).
    QStringList DataSetsUsed() const;

private:
    QString m_source;
    QString m_error;
    std::shared_ptr<const TExprNode> m_root;
};

// A text with expressions, split once into literal parts and expressions.
class TTemplateText {
public:
    TTemplateText() = default;
    explicit TTemplateText(const QString& text);
    struct Part {
        QString Literal;                    // used when Expr is null
        std::shared_ptr<TExpression> Expr;
    };
    const QList<Part>& Parts() const { return m_parts; }
    bool HasExpressions() const;

private:
    QList<Part> m_parts;
};

// How an expression's value becomes text.
struct TTextFormat {
    QString DisplayFormat; // overrides the field's format for numbers and dates
    bool HideZeros = false;
};

// The text of value: the format given, else its field's display format, else a plain form
// (numbers without trailing zeros, dates "yyyy-MM-dd").
QString FormatExprValue(const TExprValue& value, const TTextFormat& format = {});
// Expands every [expression] of text. Errors print as "[" + expression + "]" and are added
// to errors when given.
QString ExpandText(const TTemplateText& text, const TReportData& data, const TEvalState& state,
                   const TTextFormat& format = {}, QStringList* errors = nullptr);
QString ExpandText(const QString& text, const TReportData& data, const TEvalState& state = {},
                   const TTextFormat& format = {}, QStringList* errors = nullptr);

// Delphi-style date format ("yyyy-mm-dd hh:nn:ss", "yyyy年m月d日") applied to a date or time.
QString FormatDelphiDate(const QString& format, const QDateTime& value);
