#pragma once
// The bill windows without lines (其他应收 / 其他应付, 其他收入 / 费用开支, 存取款单): the shared
// bill window with its line grid put away, so the header is the whole bill. A description lists
// the header boxes in reading order, two to a row (a text box takes a row of its own); the
// window builds them, enables them with the mode, watches them for changes and checks the
// required ones in the description's order.
#include "core/Operator.h"
#include "data/Database.h"
#include "reports/Rep.h"
#include "ui/bills/BillFrm.h"
#include "ui/core/QdControls.h"
#include "ui/masterdata/PickWidgets.h"

#include <QDate>
#include <QHash>
#include <QList>

#include <functional>
#include <memory>

class TBillChoice;

enum class TBoxType {
    Date,      // the bill date
    Choice,    // a dictionary entry (item, partner, account, employee)
    Money,     // an amount, right-aligned
    Direction, // "增加" (+1) / "减少" (-1)
    Text,      // the note: a whole row
};

struct TBoxLayout {
    TBoxType Type = TBoxType::Text;
    QString Caption;     // "项目"
    QString Name;        // "ItemBox": how the window and its tests find the box
    TChoiceKind Choice = TChoiceKind::Employee;
    bool WithPicker = true; // a choice with "..."
    int Required = 0;       // place in the required-items check, from 1; 0 when optional
};

class TSingleBillFrm : public TBillFrm {
    Q_OBJECT
public:
    QSize sizeHint() const override { return QSize(780, 340); }

    // The boxes by name (nullptr when there is none of that kind).
    TqdDateTimePicker* DateBox() const;
    TBillChoice* Choice(const QString& name) const;
    TqdEdit* Edit(const QString& name) const;
    TqdComboBox* Combo(const QString& name) const;

protected:
    TSingleBillFrm(const TBillWindowInfo& info, const QList<TBoxLayout>& boxes, QWidget* parent);
    // The header row under the last box (for a window's own extras).
    int NextRow() const { return m_nextRow; }

private:
    QWidget* MakeBox(const TBoxLayout& box);
    QHash<QString, QWidget*> m_boxes;
    int m_nextRow = 0;
};

// One box bound to a member of the bill record R.
template <class R>
struct TSingleBox : TBoxLayout {
    int R::*Id = nullptr;         // Choice: the key; Direction: the sign
    QString R::*Text = nullptr;   // Choice: the name; Text: the text
    double R::*Number = nullptr;  // Money
    QDate R::*Day = nullptr;      // Date

    // "日期"
    static TSingleBox Date(QDate R::*day)
    {
        TSingleBox b = Of(TBoxType::Date, QStringLiteral("日期"), QStringLiteral("DateEdit"));
        b.Day = day;
        return b;
    }
    static TSingleBox Pick(const QString& caption, const QString& name, TChoiceKind kind, int required, int R::*id,
                           QString R::*text, bool withPicker = true)
    {
        TSingleBox b = Of(TBoxType::Choice, caption, name, required);
        b.Choice = kind;
        b.WithPicker = withPicker;
        b.Id = id;
        b.Text = text;
        return b;
    }
    static TSingleBox Amount(const QString& caption, const QString& name, double R::*number)
    {
        TSingleBox b = Of(TBoxType::Money, caption, name);
        b.Number = number;
        return b;
    }
    // "方向": 增加 / 减少
    static TSingleBox Direction(int R::*sign, int required)
    {
        TSingleBox b = Of(TBoxType::Direction, QStringLiteral("方向"), QStringLiteral("SignBox"), required);
        b.Id = sign;
        return b;
    }
    // "备注"
    static TSingleBox Note(QString R::*text)
    {
        TSingleBox b = Of(TBoxType::Text, QStringLiteral("备注"), QStringLiteral("NoteEdit"));
        b.Text = text;
        return b;
    }

private:
    static TSingleBox Of(TBoxType type, const QString& caption, const QString& name, int required = 0)
    {
        TSingleBox b;
        b.Type = type;
        b.Caption = caption;
        b.Name = name;
        b.Required = required;
        return b;
    }
};

// A single-row bill: its window, its boxes and how it is kept, saved and printed.
template <class R>
struct TSingleBillDesc {
    TBillWindowInfo Info;
    QList<TSingleBox<R>> Boxes;
    std::function<std::unique_ptr<TRecordKeeper<R>>()> MakeKeeper;
    // Insert or update; the record then holds its key. False with the reason.
    std::function<bool(R& bill, QString& message)> Save;
    // "打印": the bill's list row as "d0" of its report group.
    std::function<void(int billId)> Print;
};

// The window over a description. Copy and new keep what the operator chose for the currency;
// a new bill is made by the operator now, dated today and not approved.
template <class R>
class TSingleBillOf : public TSingleBillFrm {
public:
    const R& Current() const { return m_keeper->Current; }

protected:
    TSingleBillOf(const TSingleBillDesc<R>& desc, QWidget* parent)
        : TSingleBillFrm(desc.Info, Layouts(desc.Boxes), parent), m_desc(desc), m_keeper(desc.MakeKeeper())
    {
        SetKeeper(m_keeper.get());
    }

    void ShowBill() override { ShowRecord(m_keeper->Current); }

    void ShowNewBill(bool copy) override
    {
        R b = copy ? m_keeper->Current : R();
        b.Id = 0;
        b.Code.clear();
        b.Checkman.clear();
        b.CheckTime = QDateTime();
        b.BizDate = Database().ServerNow().date();
        m_build = b;
        ShowRecord(b);
    }

    void BuildBill() override
    {
        R b = Mode() == TBillMode::Edit ? m_keeper->Current : R();
        if (Mode() != TBillMode::Edit) {
            if constexpr (requires { b.BizhongRate; }) {
                b.BizhongId = m_build.BizhongId;
                b.BizhongRate = m_build.BizhongRate > 0 ? m_build.BizhongRate : 1;
            }
            b.Billman = CurrentOperator().LoginId;
            b.BillTime = Database().ServerNow();
        }
        for (const TSingleBox<R>& box : m_desc.Boxes)
            Take(box, b);
        TakeExtras(b);
        m_build = b;
    }

    bool StoreBill(QString& message) override
    {
        R b = m_build;
        if (!m_desc.Save(b, message))
            return false;
        // Reloaded, so that the names and stamps on show are the stored ones.
        if (!m_keeper->Load(b.Id))
            m_keeper->Current = b;
        return true;
    }

    void PrintBill() override { m_desc.Print(m_keeper->Current.Id); }

    // What a window shows and takes beyond the described boxes.
    virtual void ShowExtras(const R&) {}
    virtual void TakeExtras(R&) {}

private:
    static QList<TBoxLayout> Layouts(const QList<TSingleBox<R>>& boxes) { return {boxes.begin(), boxes.end()}; }

    void ShowRecord(const R& b)
    {
        for (const TSingleBox<R>& box : m_desc.Boxes)
            Show(box, b);
        ShowExtras(b);
    }
    void Show(const TSingleBox<R>& box, const R& b);
    void Take(const TSingleBox<R>& box, R& b) const;

    TSingleBillDesc<R> m_desc;
    std::unique_ptr<TRecordKeeper<R>> m_keeper;
    R m_build;
};

// "打印" of a single-row bill: its row of the bill list Set (made from args) as "d0" of the
// report group's job, handed to print.
template <class Set, class... Args>
void PrintBillRow(int id, int group, const std::function<void(TRep&, int, bool)>& print, Args&&... args)
{
    Set list(std::forward<Args>(args)...);
    list.Where()->Clear();
    list.Where()->BillIdFld->SetValue(id);
    list.OpenWhere();
    TProjRep job;
    job.AddDataSets({list.DataSet()});
    print(job, group, false);
}

// ---- moving one box's value between the record and the window

void ShowDirection(TqdComboBox* box, int sign);
int TakenDirection(const TqdComboBox* box);
void ShowDate(TqdDateTimePicker* box, const QDate& day);
QDate TakenDate(const TqdDateTimePicker* box);
void ShowChoice(TBillChoice* box, int id);
int TakenChoice(const TBillChoice* box, QString* name);

template <class R>
void TSingleBillOf<R>::Show(const TSingleBox<R>& box, const R& b)
{
    switch (box.Type) {
    case TBoxType::Date:
        ShowDate(DateBox(), b.*box.Day);
        break;
    case TBoxType::Choice:
        ShowChoice(Choice(box.Name), b.*box.Id);
        break;
    case TBoxType::Money:
        Edit(box.Name)->SetAsDouble(b.*box.Number);
        break;
    case TBoxType::Direction:
        ShowDirection(Combo(box.Name), b.*box.Id);
        break;
    case TBoxType::Text:
        Edit(box.Name)->setText(b.*box.Text);
        break;
    }
}

template <class R>
void TSingleBillOf<R>::Take(const TSingleBox<R>& box, R& b) const
{
    switch (box.Type) {
    case TBoxType::Date:
        b.*box.Day = TakenDate(DateBox());
        break;
    case TBoxType::Choice:
        b.*box.Id = TakenChoice(Choice(box.Name), box.Text ? &(b.*box.Text) : nullptr);
        break;
    case TBoxType::Money:
        b.*box.Number = Edit(box.Name)->AsDouble();
        break;
    case TBoxType::Direction:
        b.*box.Id = TakenDirection(Combo(box.Name));
        break;
    case TBoxType::Text:
        b.*box.Text = Edit(box.Name)->text();
        break;
    }
}
