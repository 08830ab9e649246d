// The rules every bill with lines follows, checked on all four kinds: only the maker changes or
// deletes, approval locks, only the approver withdraws, neighbours, refusal reasons, a refused
// save leaves the database and the record as they were, and the carry-forward lock.
#include "BillFixture.h"

#include "bills/BillCore.h"
#include "data/Dialect.h"
#include "data/Helpers.h"
#include "inventory/StockCarrier.h"

#include <functional>

namespace {
// One bill kind seen through the same handful of operations; bills are kept by Id.
struct Kind {
    const char* Name;
    // The approval right number. A rights list without it makes Toggle refuse, and the refusal
    // message ends with this number in parentheses.
    int Right;
    // Master table name. Its lines live in the table of the same name with "dl" appended, which
    // the line counts on Table + "dl" rely on.
    QString Table;
    // A new bill's Code is Prefix, then the server's current yyMM, then a four-digit sequence. A
    // purchase in server month 2405 therefore starts at CG24050001.
    QString Prefix;
    std::function<int(BillTest&, const QDate&)> Create;            // saves a new one-line bill
    std::function<bool(int id, const QDate&, QString&)> Resave;    // loads, moves the date, saves
    std::function<bool(int id, QString&)> Delete;
    // Approves an unapproved bill and withdraws an approved one. It returns false when refused.
    std::function<bool(int id)> Toggle;
    std::function<std::tuple<int, int, int>(int id)> Neighbours; // prior, next, last
};

// Bill is the record type and Class the class whose static Save, Load, Delete, ToggleCheck,
// PriorId, NextId and LastId the lambdas call. make builds an unsaved bill for a date.
template <class Bill, class Class>
Kind MakeKind(const char* name, int right, const QString& table, const QString& prefix,
              std::function<Bill(BillTest&, const QDate&)> make)
{
    Kind k;
    k.Name = name;
    k.Right = right;
    k.Table = table;
    k.Prefix = prefix;
    // make is captured by value, so the Kind can be used after MakeKind returns.
    k.Create = [make](BillTest& t, const QDate& d) {
        Bill b = make(t, d);
        QString m;
        // A failed save is reported through gtest rather than returned. The caller still gets
        // whatever Id the save left in b.
        EXPECT_TRUE(Class::Save(b, m)) << m.toStdString();
        return b.Id;
    };
    k.Resave = [](int id, const QDate& d, QString& m) {
        Bill b;
        b.Id = id;
        // On a missing bill Save still runs, so the caller sees Save's own refusal for a deleted
        // bill.
        if (!Class::Load(b)) {
            b.Id = id; // a deleted bill keeps the id it was shown with
            b.BizDate = d;
        }
        b.BizDate = d;
        b.Note = QStringLiteral("改过");
        return Class::Save(b, m);
    };
    k.Delete = [](int id, QString& m) {
        Bill b;
        b.Id = id;
        // Only the Id is set. The refusals the tests expect (not the maker, approved, carried,
        // deleted meanwhile) are decided without a loaded bill.
        return Class::Delete(b, m);
    };
    k.Toggle = [](int id) {
        Bill b;
        b.Id = id;
        // The Load result is ignored; ToggleCheck works on whatever Load filled in.
        Class::Load(b);
        return Class::ToggleCheck(b);
    };
    k.Neighbours = [](int id) {
        Bill b;
        b.Id = id;
        int last = 0;
        // LastId reports through its out parameter and returns whether any bill exists. With none,
        // the third value is -1 rather than 0.
        const bool any = Class::LastId(last);
        // PriorId and NextId give 0 where there is no neighbour, as the checks for bill 1 (prior
        // 0) and bill 2 (next 0) show.
        return std::tuple{Class::PriorId(b), Class::NextId(b), any ? last : -1};
    };
    return k;
}

// Re-declares the fixture's bill builders public. The lambdas in Kinds sit outside any test object
// and call them by class name.
struct Access : BillTest {
    using BillTest::BuyBill;
    using BillTest::CountBill;
    using BillTest::MoveBill;
    using BillTest::SaleBill;
};

// Builds the four kinds afresh on each call. Purchase and count share right 55, so the right alone
// does not tell those two apart.
QVector<Kind> Kinds()
{
    return {
        MakeKind<RBuy, TBuyBill>("purchase", 55, QStringLiteral("buy"), QStringLiteral("CG"),
                                 [](BillTest&, const QDate& d) { return Access::BuyBill(d, 1, {{1, 5, 10}}); }),
        MakeKind<RSale, TSaleBill>("sale", 53, QStringLiteral("sale"), QStringLiteral("XS"),
                                   [](BillTest&, const QDate& d) { return Access::SaleBill(d, 1, {{1, 1, 20}}); }),
        MakeKind<RMove, TMoveBill>("transfer", 54, QStringLiteral("move"), QStringLiteral("DB"),
                                   [](BillTest&, const QDate& d) { return Access::MoveBill(d, 1, 2, {{1, 1, 10}}); }),
        MakeKind<RRegulate, TRegulateBill>("count", 55, QStringLiteral("regulate"), QStringLiteral("PD"),
                                           [](BillTest&, const QDate& d) { return Access::CountBill(d, 1, {{1, -1, 10}}); }),
    };
}

class BillRules : public BillTest {};
} // namespace

TEST_P(BillRules, NewBillsAreNumberedStampedAndOwnedByTheOperator)
{
    // The month in codes comes from the server clock, not from the bill date. Bills dated March
    // 2024 therefore still carry the current yyMM.
    const QString yymm = Db().ServerNow().toString(QStringLiteral("yyMM"));
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.Name);
        // One second of slack, so a BillTime stored to whole seconds does not compare earlier than
        // this moment.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const int first = k.Create(*this, D(2024, 3, 1));
        const int second = k.Create(*this, D(2024, 3, 2));
        // Each kind has its own table, so numbering starts at 1 for every kind in the loop.
        EXPECT_EQ(first, 1);
        EXPECT_EQ(second, 2);
        TQueryRows q = Db().Select(QStringLiteral("select Code, Billman, BillTime from %1 order by Id").arg(k.Table));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), k.Prefix + yymm + QStringLiteral("0001"));
        // With no LoginAs in this test, Billman is stamped with sa as the logged-in operator.
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("sa"));
        EXPECT_GE(VariantToDateTime(q.value(2)), before);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), k.Prefix + yymm + QStringLiteral("0002"));
        // Bill 1 gives prior 0, next 2, last 2; bill 2 gives prior 1, next 0, last 2.
        EXPECT_EQ(k.Neighbours(1), std::make_tuple(0, 2, 2));
        EXPECT_EQ(k.Neighbours(2), std::make_tuple(1, 0, 2));
    }
}

TEST_P(BillRules, OnlyTheMakerChangesOrDeletes)
{
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.Name);
        // Each round makes its bill as sa, so sa is the maker that li is refused against.
        LoginAs(QStringLiteral("sa"));
        const int id = k.Create(*this, D(2024, 3, 1));
        LoginAs(QStringLiteral("li"));
        QString m;
        EXPECT_FALSE(k.Resave(id, D(2024, 3, 2), m));
        // The refusal message names both the operator and the maker.
        EXPECT_EQ(m, QStringLiteral("操作员li不是单据的编制人sa,不允许修改."));
        EXPECT_FALSE(k.Delete(id, m));
        EXPECT_EQ(m, QStringLiteral("操作员li不是单据的编制人sa,不允许删除."));
        // The bill was made with one line. One line still stored shows the refused delete removed
        // no lines.
        EXPECT_EQ(Rows(QStringLiteral("select count(*) from %1dl").arg(k.Table)), 1) << "a refused delete keeps the lines";
        LoginAs(QStringLiteral("sa"));
        EXPECT_TRUE(k.Resave(id, D(2024, 3, 2), m)) << m.toStdString();
        EXPECT_TRUE(k.Delete(id, m)) << m.toStdString();
        // A delete removes the master row and all of its lines.
        EXPECT_EQ(Rows(QStringLiteral("select count(*) from %1").arg(k.Table)), 0);
        EXPECT_EQ(Rows(QStringLiteral("select count(*) from %1dl").arg(k.Table)), 0);
        // Gone meanwhile.
        EXPECT_FALSE(k.Resave(id, D(2024, 3, 2), m));
        // Resave finds nothing to load but still calls Save, which refuses with its deleted-bill
        // text. Delete on the same id gives a different text.
        EXPECT_EQ(m, QStringLiteral("单据已经被删除."));
        EXPECT_FALSE(k.Delete(id, m));
        EXPECT_EQ(m, QStringLiteral("记录已经被其他用户删除."));
    }
}

TEST_P(BillRules, ApprovalLocksAndOnlyTheApproverWithdraws)
{
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.Name);
        LoginAs(QStringLiteral("sa"));
        const int id = k.Create(*this, D(2024, 3, 1));

        // Without the kind's approval right.
        LoginAs(QStringLiteral("li"), QStringLiteral(",1,"));
        // Clearing first means Last() can only be a message shown by this Toggle.
        prompter.ClearShown();
        // With rights ",1," li holds none of 53, 54 or 55, so every kind refuses here.
        EXPECT_FALSE(k.Toggle(id));
        EXPECT_EQ(prompter.Last(), QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(%1).").arg(k.Right));

        LoginAs(QStringLiteral("sa"));
        ASSERT_TRUE(k.Toggle(id));
        // Approval stamps Checkman with the approver and CheckTime with a valid time.
        TQueryRows q = Db().Select(QStringLiteral("select Checkman, CheckTime from %1 where Id=%2").arg(k.Table).arg(id));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("sa"));
        const QDateTime checkTime = VariantToDateTime(q.value(1));
        ASSERT_TRUE(checkTime.isValid());

        QString m;
        EXPECT_FALSE(k.Resave(id, D(2024, 3, 2), m));
        // While approved, a change is refused with a message naming the approver and the CheckTime
        // as DateTimeToText renders it.
        EXPECT_EQ(m, QStringLiteral("单据已经被用户sa在%1时审核.").arg(DateTimeToText(checkTime)));
        EXPECT_FALSE(k.Delete(id, m));
        EXPECT_EQ(m, QStringLiteral("单据已经被其他用户sa审核,不允许删除."));

        // Another operator with the right may not withdraw sa's approval.
        LoginAs(QStringLiteral("li"), QStringLiteral(",%1,").arg(k.Right));
        prompter.ClearShown();
        EXPECT_FALSE(k.Toggle(id));
        // Checked with contains rather than equality, so the prompt may carry more text around
        // this sentence.
        EXPECT_TRUE(prompter.Last().contains(QStringLiteral("不能反审核该单据,因为您不是该单据的审核人.")));

        LoginAs(QStringLiteral("sa"));
        ASSERT_TRUE(k.Toggle(id));
        // Withdrawal sets CheckTime to null but Checkman to an empty string, not null, and the
        // query needs both conditions.
        EXPECT_EQ(Rows(QStringLiteral("select count(*) from %1 where CheckTime is null and Checkman=''").arg(k.Table)), 1);
        // Once withdrawn, the bill can be changed again by its maker.
        EXPECT_TRUE(k.Resave(id, D(2024, 3, 2), m)) << m.toStdString();
    }
}

TEST_P(BillRules, CarriedPeriodIsLocked)
{
    // A bill on or before the last carry date would be invisible to every later replay.
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.Name);
        // 2024-03-31 is the carry date itself, so this bill counts as inside the carried period.
        const int inside = k.Create(*this, D(2024, 3, 31));
        const int after = k.Create(*this, D(2024, 4, 2));
        // Carrying after both bills exist puts one bill on each side of the bound.
        TStockCarrier().CarryForward(D(2024, 3, 31));
        // %1 is the operation word and %2 the bill date the check reports.
        const QString lock = QStringLiteral("库存已经结转至2024-03-31,日期在2024-03-31及以前的单据不能再%1(本单据日期%2).\r\n"
                                            "结转前的数据不再允许更改,如确需%1,请先反结转.");
        QString m;
        // Changed inside the period, moved out of it, moved into it, deleted.
        EXPECT_FALSE(k.Resave(inside, D(2024, 3, 30), m));
        // The reported date is the stored 2024-03-31, not the new 2024-03-30.
        EXPECT_EQ(m, lock.arg(QStringLiteral("修改"), QStringLiteral("2024-03-31")));
        // Moving a carried bill out of the period is refused too, still reporting its stored date.
        EXPECT_FALSE(k.Resave(inside, D(2024, 4, 5), m));
        EXPECT_EQ(m, lock.arg(QStringLiteral("修改"), QStringLiteral("2024-03-31")));
        // A bill outside the period is refused when its new date falls inside. Here the reported
        // date is the new one.
        EXPECT_FALSE(k.Resave(after, D(2024, 3, 31), m));
        EXPECT_EQ(m, lock.arg(QStringLiteral("修改"), QStringLiteral("2024-03-31")));
        EXPECT_FALSE(k.Delete(inside, m));
        EXPECT_EQ(m, lock.arg(QStringLiteral("删除"), QStringLiteral("2024-03-31")));
        // 2024-04-01, the day after the carry date, is open, so only dates up to and including the
        // carry date are locked.
        EXPECT_TRUE(k.Resave(after, D(2024, 4, 1), m)) << m.toStdString();

        // Undoing the carry for the same date lifts the lock, and the operations refused above
        // then succeed.
        TStockCarrier().UndoCarry(D(2024, 3, 31));
        EXPECT_TRUE(k.Resave(inside, D(2024, 3, 30), m)) << m.toStdString();
        EXPECT_TRUE(k.Delete(inside, m)) << m.toStdString();
        EXPECT_TRUE(k.Delete(after, m)) << m.toStdString();
    }
}

TEST_P(BillRules, NewBillInsideTheCarriedPeriodIsRefused)
{
    // This earlier purchase is the first of the two rows counted at the end.
    Buy(D(2024, 1, 10), 1, {{1, 5, 10}});
    TStockCarrier().CarryForward(D(2024, 1, 31));
    // The carry date itself and a date before it are both refused for a new bill.
    for (const QDate& d : {D(2024, 1, 31), D(2023, 12, 1)}) {
        RBuy b = BuyBill(d, 1, {{1, 5, 10}});
        QString m;
        EXPECT_FALSE(TBuyBill::Save(b, m));
        EXPECT_EQ(m, QStringLiteral("库存已经结转至2024-01-31,日期在2024-01-31及以前的单据不能再保存(本单据日期%1).\r\n"
                                    "结转前的数据不再允许更改,如确需保存,请先反结转.")
                         .arg(DateText(d)));
        // A refused new bill is given no Id.
        EXPECT_EQ(b.Id, 0);
    }
    RBuy next = BuyBill(D(2024, 2, 1), 1, {{1, 5, 10}});
    QString m;
    EXPECT_TRUE(TBuyBill::Save(next, m)) << m.toStdString();
    // The two rows are the purchase of 2024-01-10 and the one of 2024-02-01; neither refused bill
    // was written.
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from buy")), 2);
}

TEST_P(BillRules, RefusedSaveLeavesDatabaseAndRecordAsTheyWere)
{
    RSale b = SaleBill(D(2024, 5, 1), 1, {{1, 2, 10}, {2, 3, 10}});
    QString m;
    // The third argument is a callback. Returning false makes Save refuse and leave the message
    // empty.
    EXPECT_FALSE(TSaleBill::Save(b, m, [](const RSale&) { return false; }));
    EXPECT_TRUE(m.isEmpty());
    // Id, Code and the line dlIds stay at their unsaved values of 0 or empty.
    EXPECT_EQ(b.Id, 0);
    EXPECT_TRUE(b.Code.isEmpty());
    EXPECT_EQ(b.Lines[0].dlId, 0);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from sale")), 0);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from saledl")), 0);
    // Corrected and saved again: a new bill, numbered from the start.
    EXPECT_TRUE(TSaleBill::Save(b, m)) << m.toStdString();
    // The refused attempt used up no number, so Id, line ids and the Code sequence all start at 1.
    EXPECT_EQ(b.Id, 1);
    EXPECT_EQ(b.Lines[0].dlId, 1);
    EXPECT_EQ(b.Lines[1].dlId, 2);
    EXPECT_TRUE(b.Code.endsWith(QStringLiteral("0001")));

    // A refused change keeps the stored bill.
    RSale changed = b;
    // A copy of the saved bill keeps Id 1, so saving it is a change to the stored bill.
    changed.Lines.removeLast();
    changed.Note = QStringLiteral("不该保存");
    EXPECT_FALSE(TSaleBill::Save(changed, m, [](const RSale&) { return false; }));
    RSale stored;
    stored.Id = b.Id;
    // Reloading from the database shows the stored bill still has both lines and no note.
    ASSERT_TRUE(TSaleBill::Load(stored));
    EXPECT_EQ(stored.Lines.size(), 2);
    EXPECT_TRUE(stored.Note.isEmpty());
}

TEST_P(BillRules, CallbackSeesTheBillInsideTheTransaction)
{
    RBuy b = BuyBill(D(2024, 5, 1), 1, {{1, 2, 10}});
    int seen = -1;
    QString m;
    EXPECT_TRUE(TBuyBill::Save(b, m, [&](const RBuy& saved) {
        // Inside the callback, the lines of the new bill are already visible under saved.Id.
        seen = Rows(QStringLiteral("select count(*) from buydl where MastId=%1").arg(saved.Id));
        return true;
    }));
    // One line, as the bill was built with one.
    EXPECT_EQ(seen, 1);
}

INSTANTIATE_DB_TEST(BillRules);
