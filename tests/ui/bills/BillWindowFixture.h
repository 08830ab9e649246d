/*
 * Extends DbTest with a populated trading firm and stands in for the operator on bill windows.
 * SetUp saves the global options, current operator, save-question hook and beep hook, then
 * replaces the hooks with recorders. Beeps are counted, and each close question is appended to
 * Asked and answered with CloseAnswer. TearDown restores all four before the base TearDown runs.
 * The static helpers drive grids and keys the way an operator would.
 */
#pragma once
// A small trading firm for the bill window tests: two warehouses, two suppliers and two
// clients, two employees, a cash account, four goods items; the operator "sa" logged in, and
// short ways to play the operator on a bill window (type into a line cell, press Enter,
// answer the close question, count beeps).
#include "DbTest.h"

#include "core/AppInfo.h"
#include "core/KeyValue.h"
#include "core/Operator.h"
#include "data/Database.h"
#include "ui/bills/BillChoice.h"
#include "ui/bills/BillFrm.h"
#include "ui/bills/BillGrid.h"
#include "ui/core/QdControls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

class BillWindowTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // If the base setup failed fatally, nothing is saved, so TearDown restores
        // default-constructed values.
        if (HasFatalFailure())
            return;
        m_options = GlobalOptions();
        m_operator = CurrentOperator();
        m_ask = BillSaveQuestion();
        m_beep = BillBeep();
        // Tests set CloseAnswer before closing a window. The default, Cancel, keeps the window
        // open.
        BillBeep() = [this] { ++Beeps; };
        BillSaveQuestion() = [this](QWidget*, const QString& text) {
            Asked << text;
            return CloseAnswer;
        };
        LoginAs(QStringLiteral("sa"));
        // These options hold for every test and are put back from the saved copy in TearDown.
        GlobalOptions().AllowRepeatWare = true;
        GlobalOptions().MinusStockMode = 0;
        Db().Execute(QStringLiteral("insert into warehouse(Id, Name) values (1, '总仓')"));
        Db().Execute(QStringLiteral("insert into warehouse(Id, Name) values (2, '门市部')"));
        Db().Execute(QStringLiteral("insert into supplier(Id, Name) values (1, '华南五金')"));
        Db().Execute(QStringLiteral("insert into supplier(Id, Name) values (2, '东方电器')"));
        Db().Execute(QStringLiteral("insert into client(Id, Name) values (1, '北城商行')"));
        Db().Execute(QStringLiteral("insert into client(Id, Name) values (2, '南湖超市')"));
        Db().Execute(QStringLiteral("insert into employee(Id, Name) values (1, '张三')"));
        Db().Execute(QStringLiteral("insert into employee(Id, Name) values (2, '李四')"));
        Db().Execute(QStringLiteral("insert into fn_bank(Id, Name) values (1, '现金')"));
        AddWare(1, QStringLiteral("W001"), QStringLiteral("螺丝刀"), 5, 8, QStringLiteral("6901001"));
        AddWare(2, QStringLiteral("W002"), QStringLiteral("扳手"), 12.5, 18, QStringLiteral("6901002"));
        AddWare(3, QStringLiteral("W003"), QStringLiteral("钳子"), 9, 15, QStringLiteral("6901003"));
        AddWare(4, QStringLiteral("W004"), QStringLiteral("卷尺"), 3, 6, QStringLiteral("6901004"));
    }
    void TearDown() override
    {
        BillSaveQuestion() = m_ask;
        BillBeep() = m_beep;
        GlobalOptions() = m_options;
        CurrentOperator() = m_operator;
        DbTest::TearDown();
    }

    void AddWare(int id, const QString& code, const QString& name, double in, double out, const QString& barcode)
    {
        Db().Execute(QStringLiteral("insert into ware(Id, Code, Name, Unit, InPrice, OutPrice, CostId, Barcode) values "
                                    "(%1, '%2', '%3', '把', %4, %5, 1, '%6')")
                         .arg(id)
                         .arg(code, name)
                         .arg(in)
                         .arg(out)
                         .arg(barcode));
    }

    // The whole operator is replaced by a fresh TOperator, so any field not set here returns to
    // its default. Name equals the login id.
    static void LoginAs(const QString& loginId, const QString& rights = QString())
    {
        CurrentOperator() = TOperator();
        CurrentOperator().LoginId = loginId;
        CurrentOperator().Name = loginId;
        CurrentOperator().Rights = rights;
    }

    // Types text into a line cell as the operator would and presses Enter there.
    static void TypeCell(TqdBillGrid* grid, int row, const QString& field, const QString& text)
    {
        grid->EditCell(row, field);
        // The open editor is found as the index widget at the grid's current index. ASSERT_NE
        // returns only from this helper, and the calling test goes on.
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
        ASSERT_NE(editor, nullptr) << field.toStdString();
        editor->setText(text);
        // setText clears the modified flag and emits no textEdited, so both are set by hand as
        // typing would.
        editor->setModified(true);
        Q_EMIT editor->textEdited(text);
        PressEnter(editor);
    }
    static void PressEnter(QWidget* w)
    {
        // Only a key press is sent, with no release.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }
    // True only for an exact pure-red text colour.
    static bool IsRed(const QLabel* l) { return l->palette().color(QPalette::WindowText) == QColor(255, 0, 0); }
    // The field of the grid's current cell.
    static QString CurrentField(TqdBillGrid* grid) { return grid->CurrentColumn() ? grid->CurrentColumn()->FieldName() : QString(); }

    int Beeps = 0;
    QStringList Asked;
    TSaveAnswer CloseAnswer = TSaveAnswer::Cancel;

private:
    TGlobalOptions m_options;
    TOperator m_operator;
    std::function<TSaveAnswer(QWidget*, const QString&)> m_ask;
    std::function<void()> m_beep;
};
