/*
 * Shared helpers for the grid window tests. MakeLedger builds a loaded set of four records whose
 * field captions, visibility and display widths drive the grid's columns. CodesOf and
 * DisplayFields read back the record order and the column order. ClickTitle sends a real mouse
 * click to the header. The two scope guards swap the current operator and the desktop hooks, and
 * their destructors put the saved values back, so a test must keep the guard alive for as long as
 * it relies on the replacement.
 */
#pragma once
// A small stock-ledger-like set for the grid tests: two-level titles, money, a hidden key.
#include "ScriptedPrompter.h"

#include "core/Operator.h"
#include "data/DataSet.h"
#include "ui/reports/QdDBGrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <memory>

// Kept in their own namespace: other window tests link into the same program.
namespace gridtest {

// Builds seven fields whose order each row vector below must follow, since Load receives plain
// values with no names. Id is the only field passed false, and the grid tests find no column for
// it. The '|' in the four quantity and amount captions splits each title into two levels. OutQty
// runs 4, 6, 2, 12, which fixes the sort orders the tests expect.
inline std::unique_ptr<TDataSet> MakeLedger()
{
    auto ds = std::make_unique<TDataSet>();
    ds->AddField(TFieldKind::Integer, QStringLiteral("Id"), 0, false, QStringLiteral("编号"));
    ds->AddField(TFieldKind::String, QStringLiteral("Code"), 8, true, QStringLiteral("货号"));
    ds->AddField(TFieldKind::WideString, QStringLiteral("Name"), 12, true, QStringLiteral("品名"));
    ds->AddField(TFieldKind::Float, QStringLiteral("InQty"), 0, true, QStringLiteral("收入|数量"))->DisplayWidth = 8;
    ds->AddField(TFieldKind::Currency, QStringLiteral("InFund"), 0, true, QStringLiteral("收入|金额"))->DisplayWidth = 10;
    ds->AddField(TFieldKind::Float, QStringLiteral("OutQty"), 0, true, QStringLiteral("发出|数量"))->DisplayWidth = 8;
    ds->AddField(TFieldKind::Currency, QStringLiteral("OutFund"), 0, true, QStringLiteral("发出|金额"))->DisplayWidth = 10;
    std::vector<QVector<QVariant>> rows;
    rows.push_back({1, QStringLiteral("A001"), QStringLiteral("螺丝刀"), 10.0, 55.0, 4.0, 22.0});
    rows.push_back({2, QStringLiteral("B002"), QStringLiteral("钢丝钳"), 5.0, 90.0, 6.0, 108.0});
    rows.push_back({3, QStringLiteral("C003"), QStringLiteral("活动扳手"), 8.0, 168.0, 2.0, 42.0});
    rows.push_back({4, QStringLiteral("D004"), QStringLiteral("卷尺"), 20.0, 130.0, 12.0, 78.0});
    ds->Load(std::move(rows));
    return ds;
}

// Reads Code by record number, so the list shows the set's current order after a sort or a filter.
inline QStringList CodesOf(TDataSet* ds)
{
    QStringList out;
    for (int r = 0; r < ds->RecordCount(); ++r)
        out << ds->ValueAt(r, ds->FieldByName(QStringLiteral("Code"))->Index()).toString();
    return out;
}

// Lists field names by column position, hidden columns included, so moves and hides can both be
// checked against one list.
inline QStringList DisplayFields(const TqdDBGrid& g)
{
    QStringList out;
    for (int i = 0; i < g.ColumnCount(); ++i)
        out << g.Column(i)->FieldName();
    return out;
}

// A click on a column title, as the mouse gives it.
inline void ClickTitle(TqdDBGrid& g, const QString& field)
{
    QHeaderView* h = g.horizontalHeader();
    const int l = g.FindColumn(field)->LogicalIndex();
    // Aims at the horizontal middle of the column's section and 5 pixels above the header's bottom
    // edge; sectionViewportPosition already allows for horizontal scrolling.
    const QPoint at(h->sectionViewportPosition(l) + h->sectionSize(l) / 2, h->height() - 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, h->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, h->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // Both events go to the header's viewport, where the header takes its mouse input; the release
    // completes the click.
    QApplication::sendEvent(h->viewport(), &press);
    QApplication::sendEvent(h->viewport(), &release);
}

// Operator with exactly the given rights for the scope.
class TOperatorScope {
public:
    // Copies the current operator before replacing it, so the destructor can restore it even when
    // an assertion ends the test early.
    explicit TOperatorScope(const QString& rights) : m_saved(CurrentOperator())
    {
        TOperator op;
        op.LoginId = QStringLiteral("clerk");
        op.Rights = rights;
        CurrentOperator() = op;
    }
    ~TOperatorScope() { CurrentOperator() = m_saved; }

private:
    TOperator m_saved;
};

// Replaces the desktop seams for the scope and records what they were asked.
class TDesktopScope {
public:
    // The initializer list saves the three hooks before the body replaces them. The lambdas
    // capture this, so they are only valid while the object lives, and the destructor puts the
    // saved hooks back.
    TDesktopScope()
        : m_ask(GridAskSaveFileName), m_open(GridOpenFile), m_folder(GridExcelFolder)
    {
        // Records filter, extension and current name joined by '|', and answers with whatever
        // SaveAs holds at the time of the call.
        GridAskSaveFileName = [this](QWidget*, const QString& filter, const QString& ext, const QString& current) {
            Asked << filter + u'|' + ext + u'|' + current;
            return SaveAs;
        };
        GridOpenFile = [this](const QString& path) {
            Opened << path;
            return OpenWorks;
        };
        // Excel output is sent to the temporary directory, which is removed together with this
        // object.
        GridExcelFolder = [this] { return Dir.path(); };
    }
    ~TDesktopScope()
    {
        GridAskSaveFileName = m_ask;
        GridOpenFile = m_open;
        GridExcelFolder = m_folder;
    }
    QTemporaryDir Dir;
    // A test sets SaveAs and OpenWorks before the call to choose what the file dialog and the file
    // opener report.
    QString SaveAs;
    bool OpenWorks = true;
    QStringList Asked;
    QStringList Opened;

private:
    decltype(GridAskSaveFileName) m_ask;
    decltype(GridOpenFile) m_open;
    decltype(GridExcelFolder) m_folder;
};

} // namespace gridtest

using namespace gridtest;
