/*
 * Shared fixture for bill and stock tests. SetUp copies the global options and the current
 * operator, logs in as "sa" and fills warehouses 1–3, supplier 1, client 1, employee 1, sizes 1–2
 * and goods 1–4. TearDown puts the copied options and operator back, so a test that changes them
 * does not affect the next one. The static builders turn a list of TLine values into an unsaved
 * purchase, sales, transfer or count bill. Buy, Sell, Transfer and Count build such a bill and
 * then save it through Saved.
 */
#pragma once
// A small shop for bill and stock tests: warehouses, goods of every costing method, one
// supplier, client and employee, the operator "sa", and short ways to write bills.
#include "DbTest.h"

#include "core/AppInfo.h"
#include "core/Operator.h"
#include "inventory/MoveBill.h"
#include "inventory/RegulateBill.h"
#include "purchase/BuyBill.h"
#include "sales/SaleBill.h"

#include <QDate>
#include <tuple>

// One bill line: goods item, quantity, unit price.
struct TLine {
    int Ware;
    double Qty;
    double Price;
};

class BillTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (HasFatalFailure())
            return;
        // These copies are taken before LoginAs changes the operator, so TearDown restores the
        // state the test started with.
        m_options = GlobalOptions();
        m_operator = CurrentOperator();
        LoginAs(QStringLiteral("sa"));
        // Each warehouse is named after its id, so warehouse 2 gets the text with 2 in it.
        for (int h = 1; h <= 3; ++h)
            Db().Execute(QStringLiteral("insert into warehouse(Id, Name) values (%1, '仓库%1')").arg(h));
        Db().Execute(QStringLiteral("insert into supplier(Id, Name) values (1, '供应商一')"));
        Db().Execute(QStringLiteral("insert into client(Id, Name) values (1, '客户一')"));
        Db().Execute(QStringLiteral("insert into employee(Id, Name) values (1, '张三')"));
        Db().Execute(QStringLiteral("insert into sizes(Id, Name) values (1, 'S')"));
        Db().Execute(QStringLiteral("insert into sizes(Id, Name) values (2, 'M')"));
        // Goods 1..4 cost by methods 0..3 (0 monthly average, 1 moving average, 2 FIFO, 3 LIFO).
        for (int w = 1; w <= 4; ++w)
            AddWare(w, w - 1);
    }
    void TearDown() override
    {
        GlobalOptions() = m_options;
        CurrentOperator() = m_operator;
        DbTest::TearDown();
    }

    void AddWare(int id, int costId, double minQty = 0, double maxQty = 0)
    {
        // The code is "W" followed by the id. The buy price is always 1 and the sell price always
        // 2. MinQty and MaxQty are 0 unless a test passes other values.
        Db().Execute(QStringLiteral("insert into ware(Id, Code, Name, Unit, InPrice, OutPrice, MinQty, MaxQty, CostId) values "
                                    "(%1, 'W%1', '货品%1', '个', 1, 2, %2, %3, %4)")
                         .arg(id)
                         .arg(minQty)
                         .arg(maxQty)
                         .arg(costId));
    }

    // LoginId and Name both get the same text. This is the name that saves record as Billman and
    // that the approval and refusal messages compare against. Rights are empty unless a test
    // passes a value.
    static void LoginAs(const QString& loginId, const QString& rights = QString())
    {
        CurrentOperator().LoginId = loginId;
        CurrentOperator().Name = loginId;
        CurrentOperator().Rights = rights;
    }

    // Uses supplier 1 and buyer 1. Each line amount is the rounded quantity times price, and
    // ShldFund1 is the sum of these rounded amounts. For example, {{1, 10, 100}} gives one line of
    // 1000 and a bill of 1000. ApplyRate with rate 1 then derives the local amounts from the
    // bill-currency amounts.
    static RBuy BuyBill(const QDate& date, int house, const QVector<TLine>& lines, int type = 1)
    {
        RBuy b;
        b.BizDate = date;
        b.HouseId = house;
        b.SupplierId = 1;
        b.BuymanId = 1;
        b.TypeId = type;
        for (const TLine& l : lines) {
            RBuydl d;
            d.WareId = l.Ware;
            d.WareCode = QStringLiteral("W%1").arg(l.Ware);
            d.WareName = QStringLiteral("货品%1").arg(l.Ware);
            d.Qty = l.Qty;
            d.Price1 = l.Price;
            d.Fund1 = RoundMoney(l.Qty * l.Price);
            b.ShldFund1 += d.Fund1;
            b.Lines.append(d);
        }
        TBuyBill::ApplyRate(b, 1);
        return b;
    }

    // This is the sales counterpart of BuyBill, using client 1 and salesman 1. The type is passed
    // through unchanged, and the settlement tests use 2 for a bill whose due amount loads with a
    // negative sign.
    static RSale SaleBill(const QDate& date, int house, const QVector<TLine>& lines, int type = 1)
    {
        RSale b;
        b.BizDate = date;
        b.HouseId = house;
        b.ClientId = 1;
        b.SalemanId = 1;
        b.TypeId = type;
        for (const TLine& l : lines) {
            RSaledl d;
            d.WareId = l.Ware;
            d.WareCode = QStringLiteral("W%1").arg(l.Ware);
            d.WareName = QStringLiteral("货品%1").arg(l.Ware);
            d.Qty = l.Qty;
            d.Price1 = l.Price;
            d.Fund1 = RoundMoney(l.Qty * l.Price);
            b.ShldFund1 += d.Fund1;
            b.Lines.append(d);
        }
        TSaleBill::ApplyRate(b, 1);
        return b;
    }

    // Transfer bills get no bill total and no rate here. Only the lines carry quantity, price and
    // the rounded amount.
    static RMove MoveBill(const QDate& date, int out, int in, const QVector<TLine>& lines)
    {
        RMove b;
        b.BizDate = date;
        b.OutId = out;
        b.InId = in;
        b.HandmanId = 1;
        for (const TLine& l : lines) {
            RMovedl d;
            d.WareId = l.Ware;
            d.WareCode = QStringLiteral("W%1").arg(l.Ware);
            d.WareName = QStringLiteral("货品%1").arg(l.Ware);
            d.Qty = l.Qty;
            d.Price = l.Price;
            d.Fund = RoundMoney(l.Qty * l.Price);
            b.Lines.append(d);
        }
        return b;
    }

    // Lines: goods item, counted-minus-book difference, price.
    static RRegulate CountBill(const QDate& date, int house, const QVector<TLine>& lines)
    {
        RRegulate b;
        b.BizDate = date;
        b.HouseId = house;
        b.HandmanId = 1;
        for (const TLine& l : lines) {
            RRegulatedl d;
            d.WareId = l.Ware;
            d.WareCode = QStringLiteral("W%1").arg(l.Ware);
            d.WareName = QStringLiteral("货品%1").arg(l.Ware);
            d.BookQty = 100;
            d.ReguQty = 100 + l.Qty;
            d.Qty = l.Qty;
            d.Price = l.Price;
            d.Fund = RoundMoney(l.Qty * l.Price);
            b.Fund += d.Fund;
            b.Lines.append(d);
        }
        return b;
    }

    // Saves and fails the test on refusal.
    template <class Bill, class Class>
    Bill Saved(Bill b)
    {
        QString message;
        const bool ok = Class::Save(b, message);
        EXPECT_TRUE(ok) << message.toStdString();
        return b;
    }
    RBuy Buy(const QDate& date, int house, const QVector<TLine>& lines, int type = 1)
    {
        return Saved<RBuy, TBuyBill>(BuyBill(date, house, lines, type));
    }
    RSale Sell(const QDate& date, int house, const QVector<TLine>& lines, int type = 1)
    {
        return Saved<RSale, TSaleBill>(SaleBill(date, house, lines, type));
    }
    RMove Transfer(const QDate& date, int out, int in, const QVector<TLine>& lines)
    {
        return Saved<RMove, TMoveBill>(MoveBill(date, out, in, lines));
    }
    RRegulate Count(const QDate& date, int house, const QVector<TLine>& lines)
    {
        return Saved<RRegulate, TRegulateBill>(CountBill(date, house, lines));
    }

    // Reads the first value of a single-value query as an integer. The tests use it for counts and
    // for max(dlId).
    int Rows(const QString& sql) { return Db().Scalar(sql).toInt(); }

private:
    TGlobalOptions m_options;
    TOperator m_operator;
};

// Short form that lets the tests write dates as D(year, month, day).
inline QDate D(int y, int m, int d) { return QDate(y, m, d); }
