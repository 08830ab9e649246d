#pragma once
// Salesman commission ("销售提成"): a commission bill settles one salesman's commission over a
// set of his sales bills; a scheme ("提成方案") turns the bill's three totals into the amount.
// A sales bill belongs to at most one commission bill.
#include "bills/BillCore.h"
#include "data/RecordSet.h"
#include "finance/CommissionExpr.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

struct RSalemancutdl {
    int dlId = 0;
    int MastId = 0;
    int SaleId = 0;
    QString SaleCode;
    QDate SaleDate;
    QString BizhongName;
    QString SalemanName;
    // Signed by the sales bill's type: a return counts against the salesman.
    double ShldFund = 0;
    double RecpFund = 0;
    double ShldFund1 = 0;
    double RecpFund1 = 0;
    double Qty = 0;
    QString dlNote;
};
using RSalemancutdls = QVector<RSalemancutdl>;

struct RSalemancut {
    int Id = 0;
    QString Code;
    QDate BizDate;
    int SalemanId = 0;
    QString SalemanName;
    double Fundt = 0;
    double Qtyt = 0;
    int Billt = 0;
    int FormulaId = 0;
    QString FormulaName;
    double Cutfund = 0;
    QString Billman;
    QDateTime BillTime;
    QString Checkman;
    QDateTime CheckTime;
    QString Notex;
    RSalemancutdls Lines;
};

struct RSalecutFormula {
    int Id = 0;
    QString Name;
    QString Expression;
    QString Notex;
};

namespace BillTables {
extern const TBillTables Salemancut;
}

class TSalemancutBill {
public:
    static bool Load(RSalemancut& bill);
    // One transaction: header, then lines. Refused (message, database and record unchanged)
    // when another operator made it, it is approved, or a sales bill of its lines is already in
    // another commission bill.
    static bool Save(RSalemancut& bill, QString& message);
    // Frees its sales bills for another commission bill.
    static bool Delete(const RSalemancut& bill, QString& message);
    // Approves (right 65) or withdraws the approval (only its approver).
    static bool ToggleCheck(RSalemancut& bill);
    static int PriorId(const RSalemancut& bill);
    static int NextId(const RSalemancut& bill);
    static bool LastId(int& id);
    // Works the scheme out on the bill's totals; on success Cutfund holds the amount rounded
    // to cents. On failure Cutfund is left alone and message says why.
    static bool EvalCommission(const RSalecutFormula& formula, const RSalemancut& bill, double& cutfund, QString& message);
    // A line for a sales bill (the picker's "选入"); false when there is no such bill.
    static bool LineOfSale(int saleId, RSalemancutdl& line);
    // The totals of the lines: amount and quantity summed, the number of lines.
    static void SumLines(RSalemancut& bill);
};

// The commission schemes, "select * from salemancutformula order by Id".
class TSalecutFormulaSet : public TRecordSet {
    Q_OBJECT
public:
    explicit TSalecutFormulaSet(QObject* owner = nullptr);
    int OpenAll();
    // Inserts (Id 0 or less: max(Id)+1, written back) or updates; the local rows follow.
    bool SaveFormula(RSalecutFormula& formula);
    // Refused with message while a commission bill uses the scheme.
    bool DeleteFormula(int id, QString& message);
    static bool FindFormula(int id, RSalecutFormula& formula);
    RSalecutFormula AsData() const;

    TField* IdFld;
    TField* NameFld;
    TField* ExpressionFld;
    TField* NotexFld;
};

// The scheme window's list.
class TSalecutFormulaList : public TSalecutFormulaSet {
    Q_OBJECT
public:
    using TSalecutFormulaSet::TSalecutFormulaSet;
};

// The lines being edited in the commission window.
class TSalemancutdlSet : public TQdClientDataSet {
    Q_OBJECT
public:
    explicit TSalemancutdlSet(QObject* owner = nullptr);
    RSalemancutdls AsDatas();
    void SetAsDatas(const RSalemancutdls& lines);
    // Appends a line, or returns the row of the line that already holds this sales bill.
    int AddLine(const RSalemancutdl& line);

    TField* dlIdFld;
    TField* MastIdFld;
    TField* SaleIdFld;
    TField* SaleCodeFld;
    TField* SaleDateFld;
    TField* SalemanNameFld;
    TField* BizhongNameFld;
    TField* QtyFld;
    TField* ShldFundFld;
    TField* ShldFund1Fld;
    TField* RecpFundFld;
    TField* RecpFund1Fld;
    TField* dlNoteFld;
};

class TSalemancutWhere : public TCustomWhere {
    Q_OBJECT
public:
    explicit TSalemancutWhere(QObject* owner = nullptr);
    TField* BillIdFld;
    TField* BizDate1Fld;
    TField* BizDate2Fld;
    TField* SalemanIdFld;
};

// The list of commission bills (finder and printing).
class TSalemancutSet : public TQuerySet {
    Q_OBJECT
public:
    explicit TSalemancutSet(QObject* owner = nullptr);
    TSalemancutWhere* Where() const { return m_where; }
    int OpenWhere();
    // The finder's search: the bills of a period (invalid dates: open ends); the row count.
    int Search(const QDate& begin, const QDate& end);

    TField* IdFld;
    TField* CodeFld;
    TField* BizDateFld;
    TField* SalemanNameFld;
    TField* FundtFld;
    TField* QtytFld;
    TField* BilltFld;
    TField* CutfundFld;
    TField* FormulaNameFld;
    TField* BillmanFld;
    TField* BillTimeFld;
    TField* CheckmanFld;
    TField* CheckTimeFld;
    TField* NotexFld;

private:
    TSalemancutWhere* m_where;
};

using TSalemancutFinder = TSalemancutSet;
