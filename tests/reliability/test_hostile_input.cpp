// Hostile input through the business layer: quotes, LIKE wildcards, statement breakers, very
// long text, broken and odd characters in names, notes, settings, conditions and filters. No
// statement may change meaning, nothing may crash, and stored text reads back exactly or is
// refused with a message.
#include "../bills/BillFixture.h"

#include "core/KeyValue.h"
#include "data/Errors.h"
#include "masterdata/PartnerSet.h"
#include "masterdata/WareSet.h"
#include "purchase/BuySet.h"
#include "reports/GridServices.h"

#include <cstdio>

namespace {
struct THostile {
    // Used by SCOPED_TRACE and by the refusal messages to name the case.
    const char* Label;
    QString Text;
};

// Each text breaks one quoting, escaping, wildcard or encoding rule; texts a literal cannot hold,
// such as the NUL in "nul" and the unpaired surrogate, are put together at run time.
QList<THostile> HostileTexts()
{
    return {
        {"quote", QStringLiteral("O'Brien")},
        {"statement breaker", QStringLiteral("x'; delete from ware; --")},
        {"double quote breaker", QStringLiteral("x\"); drop table client; --")},
        {"percent", QStringLiteral("100%")},
        {"underscore", QStringLiteral("a_b")},
        {"escape char", QStringLiteral("50!%off")},
        {"backslash", QStringLiteral("C:\\temp\\x")},
        {"bracket", QStringLiteral("[Note] [Value]")},
        {"parameter look-alike", QStringLiteral(":Id :Name ?")},
        {"comment", QStringLiteral("/* x */ -- y")},
        {"emoji", QStringLiteral("货品😀🚀")},
        {"replacement char", QString::fromUtf8("\xe5\x9d\x8f\xff\xfe\xc3")},
        {"lone surrogate", QStringLiteral("ab") + QChar(0xD800) + QStringLiteral("cd")},
        {"nul", QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")},
        {"line breaks", QStringLiteral("上\r\n下\t右")},
        {"very long", QString(4000, u'长')},
    };
}

// Refusals must say why; anything else is a fault.
struct TOutcome {
    // Altered counts texts that were stored but read back different; only Stored and Refused are
    // acceptable.
    int Stored = 0, Refused = 0, Altered = 0;
};
} // namespace

class HostileInputTest : public BillTest {
protected:
    // Runs save; true when it stored. A refusal must carry a message.
    bool Try(const std::function<bool()>& save, const char* label)
    {
        // Any exception other than EqdError leaves Try unhandled and fails the test.
        try {
            return save();
        } catch (const EqdError& e) {
            EXPECT_FALSE(e.Message().trimmed().isEmpty()) << label;
            return false;
        }
    }
    int Count(const QString& table) { return Rows(QStringLiteral("select count(*) from ") + table); }
};

TEST_P(HostileInputTest, NamesAndNotesReadBackOrAreRefused)
{
    TOutcome outcome;
    // Running counts the table sizes must match, raised only when a save reports that it stored.
    int wares = Count(QStringLiteral("ware")), clients = Count(QStringLiteral("client"));
    for (const THostile& h : HostileTexts()) {
        SCOPED_TRACE(h.Label);
        RWare w;
        // The code comes from the running count, e.g. H5 when four wares exist, so each stored
        // ware gets a new code.
        w.Code = QStringLiteral("H%1").arg(wares + 1);
        w.Name = h.Text;
        w.Note = h.Text;
        w.CostId = 0;
        if (Try([&] { return TWareSet::SaveWare(w); }, h.Label)) {
            ++wares;
            RWare back;
            ASSERT_TRUE(TWareSet::FindWare(w.Id, back));
            // Name and Note must both match exactly; a mismatch is counted as altered and also
            // fails.
            const bool same = back.Name == h.Text && back.Note == h.Text;
            outcome.Stored += same;
            outcome.Altered += !same;
            EXPECT_TRUE(same) << "stored text came back changed";
        } else {
            ++outcome.Refused;
        }
        RClient c;
        c.Name = h.Text;
        c.Note = h.Text;
        if (Try([&] { return TClientSet::SaveClient(c); }, h.Label)) {
            ++clients;
            RClient back;
            ASSERT_TRUE(TClientSet::FindClient(c.Id, back));
            EXPECT_EQ(back.Name, h.Text);
            EXPECT_EQ(back.Note, h.Text);
        }
        // Checking both counts after every text catches a statement whose meaning changed, e.g.
        // "x'; delete from ware; --" run as SQL would lower the ware count.
        EXPECT_EQ(Count(QStringLiteral("ware")), wares);
        EXPECT_EQ(Count(QStringLiteral("client")), clients);
        // Neither a stored nor a refused save may leave a transaction open.
        EXPECT_FALSE(Db().InTransaction());
    }
    std::printf("hostile input (%s): names stored=%d refused=%d altered=%d\n", IsPg() ? "PostgreSQL" : "SQLite", outcome.Stored,
                outcome.Refused, outcome.Altered);
}

TEST_P(HostileInputTest, BillNotesSettingsAndSearchesKeepTheirMeaning)
{
    for (const THostile& h : HostileTexts()) {
        SCOPED_TRACE(h.Label);
        const int bills = Count(QStringLiteral("buy"));
        RBuy b = BuyBill(D(2013, 9, 2), 1, {{1, 1, 2}});
        b.Note = h.Text;
        QString message;
        bool saved = false;
        // Save can refuse by returning false with a message or by throwing; both paths end with
        // the reason in message.
        try {
            saved = TBuyBill::Save(b, message);
        } catch (const EqdError& e) {
            message = e.Message();
        }
        if (saved) {
            RBuy back;
            back.Id = b.Id;
            ASSERT_TRUE(TBuyBill::Load(back));
            EXPECT_EQ(back.Note, h.Text);
            // A saved bill adds exactly one header row, and a refused one adds none.
            EXPECT_EQ(Count(QStringLiteral("buy")), bills + 1);
        } else {
            EXPECT_FALSE(message.isEmpty());
            EXPECT_EQ(Count(QStringLiteral("buy")), bills);
        }

        // Settings.
        if (Try([&] { SetValue(900, h.Text); return true; }, h.Label)) {
            // A setting that was accepted must read back unchanged.
            EXPECT_EQ(GetText(900), h.Text);
        }

        // Server-side conditions bind the text: the note search finds exactly the bills whose
        // note holds it, the goods search the goods whose name holds it.
        TBuySet set;
        set.Condition()->xNoteFld->SetAsString(h.Text);
        // -1 marks a search that was refused, so the match check below is skipped for it.
        const int found = Try([&] { return set.OpenWhere() >= 0; }, h.Label) ? set.RecordCount() : -1;
        // Other bills may match as well, so a saved bill only requires at least one hit.
        if (found >= 0 && saved) {
            EXPECT_GE(found, 1);
        }
        TWareSet wares;
        wares.Where()->WareNameFld->SetAsString(h.Text);
        if (Try([&] { return wares.OpenWhere() >= 0; }, h.Label)) {
            EXPECT_EQ(wares.RecordCount(), 0) << "no goods name holds this text";
        }
        // This test adds no ware, so the goods count must stay at 4 whatever text was searched or
        // filtered.
        EXPECT_EQ(Count(QStringLiteral("ware")), 4);

        // Client-side filters and searches over the rows just read.
        TWareSet all;
        all.OpenAll();
        try {
            // The keyword filter must match no goods or refuse with EqdError; a refusal is
            // accepted here without further checks.
            KeywordFilter(all.DataSet(), h.Text);
            EXPECT_EQ(all.RecordCount(), 0);
        } catch (const EqdError&) {
        }
        try {
            // A filter text the data set cannot parse may be refused, but only with a message;
            // turning the filter off again leaves all rows for NarrowBy.
            all.DataSet()->SetFilterText(h.Text);
            all.DataSet()->SetFiltered(true);
            all.DataSet()->SetFiltered(false);
        } catch (const EqdError& e) {
            EXPECT_FALSE(e.Message().isEmpty());
        }
        // NarrowBy is not wrapped in a try, so it must neither throw nor match any goods name.
        all.NarrowBy(TWareSet::SlotWareName, h.Text);
        EXPECT_EQ(all.RecordCount(), 0);
        EXPECT_FALSE(Db().InTransaction());
    }
}

INSTANTIATE_DB_TEST(HostileInputTest);
