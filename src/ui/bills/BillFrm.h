#pragma once
// The bill window every bill of the program is edited in: a toolbar of actions, a header of
// choices, a line grid with the keyword box under it, a footer of totals and a status line
// naming the author and the approver. The window moves through five modes that decide which
// actions are enabled and whether the bill may be edited; this class holds that machine, the
// save steps and their messages, the close and cancel questions, the goods-adding flow and the
// finder-driven prior/next. A concrete window describes its fields, how a bill is shown and
// built from them, and the bill class it stores through (TBillKeeper below).
#include "ui/bills/BillFinder.h"
#include "ui/core/Forms.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;
class TDataSet;
class TqdBillGrid;
class TqdEdit;
class TWarePickerFrm;
struct RWare;

enum class TBillMode { New = 0, Edit = 1, Browse = 2, Closed = 3, Checked = 4 };
// "新建", "修改", "浏览", "关闭", "审核".
QString BillModeWord(TBillMode mode);

// Who made and who approved the bill on show.
struct TBillIdentity {
    int Id = 0;
    QString Code;
    QString Billman;
    QDateTime BillTime;
    QString Checkman;
    QDateTime CheckTime;
    bool Approved() const { return CheckTime.isValid(); }
};

// The window's current bill (the one last loaded or saved) and the bill class's operations on it.
class IBillKeeper {
public:
    virtual ~IBillKeeper() = default;
    virtual TBillIdentity Stamp() const = 0;
    virtual void Clear() = 0;
    // Loads bill id as the current bill; false (current unchanged) when it does not exist.
    virtual bool Load(int id) = 0;
    virtual bool Delete(QString& message) = 0;
    virtual bool ToggleCheck() = 0;
    virtual int PriorId() const = 0;
    virtual int NextId() const = 0;
    virtual bool LastId(int& id) const = 0;
};

// The keeper of a bill record, whatever bill class stores it.
template <class Bill>
class TRecordKeeper : public IBillKeeper {
public:
    Bill Current;

    TBillIdentity Stamp() const override
    {
        return {Current.Id, Current.Code, Current.Billman, Current.BillTime, Current.Checkman, Current.CheckTime};
    }
    void Clear() override { Current = Bill(); }
};

// The keeper over a bill record and its bill class (TBuyBill, TSaleBill, TMoveBill, ...).
template <class Bill, class Store>
class TBillKeeper : public TRecordKeeper<Bill> {
public:
    using TRecordKeeper<Bill>::Current;
    bool Load(int id) override
    {
        Bill b;
        b.Id = id;
        if (!Store::Load(b))
            return false;
        Current = std::move(b);
        return true;
    }
    bool Delete(QString& message) override { return Store::Delete(Current, message); }
    bool ToggleCheck() override { return Store::ToggleCheck(Current); }
    int PriorId() const override { return Store::PriorId(Current); }
    int NextId() const override { return Store::NextId(Current); }
    bool LastId(int& id) const override { return Store::LastId(id); }
};

// What tells one bill window from another besides its fields.
struct TBillWindowInfo {
    QString ObjectName; // "BuyBillFrm" (help topic "BuyBill")
    QString Title;      // "进货单": the caption reads "进货单 - 浏览"
    int BillKind = 0;   // BillKind:: code, for the finder
    int NewRight = 0;   // right for 新建 and 复制
    int GridNo = 0;     // the line grid's layout number (0: no line grid)
    QString FirstLineField = QStringLiteral("Qty"); // where the cursor goes on a new line
    bool QtyMustBePositive = true; // a count's differences may be 0 or below
};

// The three answers of the close question (Yes/No/Cancel).
enum class TSaveAnswer { Yes, No, Cancel };
// How "\r\n单据已修改,是否保存?\t\t" is asked: a message box; tests put an answer here.
std::function<TSaveAnswer(QWidget* window, const QString& text)>& BillSaveQuestion();
// The beep of a keyword that matches no goods; tests count it.
std::function<void()>& BillBeep();

class TBillFrm : public TaFrm {
    Q_OBJECT
public:
    ~TBillFrm() override;

    // Loads bill id, or the latest bill for id <= 0, and shows the window. A missing bill shows
    // "\r\n对不起,找不到单据(%d),请刷新检查." and the window starts closed; an empty table starts a
    // new bill (closed without right to make one). True when a bill was loaded.
    bool OpenBill(int id);

    TBillMode Mode() const { return m_mode; }
    // Room for the toolbar, the header, a dozen lines and the footer.
    QSize sizeHint() const override { return QSize(1000, 640); }
    const TBillIdentity& ShownStamp() const { return m_shown; }
    const TBillWindowInfo& Info() const { return m_info; }

    // ---- the actions (also what the toolbar runs)
    void New();
    void Copy();
    // The save steps; true when the bill was saved.
    bool Save();
    void CancelEdit();
    void Drop();
    void Approve();
    void Withdraw();
    void Print();
    void Find();
    void Prior();
    void Next();
    // "增加明细": resolves the keyword box through the goods picker.
    virtual void AddLine();
    // Adds one goods item as a line (refused in 审核); the cursor goes into its quantity.
    void AddWareLine(const RWare& ware);
    void DeleteLine();

    QAction* ActNew;
    QAction* ActCopy;
    QAction* ActSave;
    QAction* ActCancel;
    QAction* ActDrop;
    QAction* ActApprove;
    QAction* ActWithdraw;
    QAction* ActPrint;
    QAction* ActFind;
    QAction* ActPrior;
    QAction* ActNext;
    QAction* ActSetting; // "设置": the grid menu
    QAction* ActHelp;
    QAction* ActExit;
    QAction* ActAddLine;
    QAction* ActDeleteLine;

    TqdBillGrid* Grid() const { return m_grid; }
    // The lines being edited (the grid's set).
    TDataSet* Lines() const { return m_lines; }
    TqdEdit* KeywordEdit() const { return m_keyword; }
    QToolButton* RelatedButton() const { return m_related; }
    QLabel* CodeLabel() const { return m_code; }
    QLabel* StatusLabel() const { return m_status; }
    // The goods picker, once created by the keyword box.
    TWarePickerFrm* Picker() const;
    IBillFinder* Finder() const { return m_finder.get(); }

    // The captions of the required header items that were missing at the last save (red).
    QStringList MissingItems() const { return m_missing; }

protected:
    TBillWindowInfo m_info;
    TBillFrm(const TBillWindowInfo& info, QWidget* parent);

    // ---- building the window (concrete constructors)
    // The current bill's keeper (owned by the concrete window).
    void SetKeeper(IBillKeeper* keeper) { m_keeper = keeper; }
    // The lines being edited; binds the grid (grid number of the info), watches posts.
    void SetLines(TDataSet* lines, const QStringList& editableFields, const QStringList& footerSums);
    QGridLayout* HeaderGrid() const { return m_head; }
    QGridLayout* FooterGrid() const { return m_foot; }
    // A header or footer input: enabled only while the bill may be edited; an operator change
    // while browsing turns the bill to 修改.
    void AddInput(QWidget* input);
    // A required header item in the order of the check: label turns red when chosen() is false.
    void AddRequired(QLabel* label, QWidget* focus, std::function<bool()> chosen);
    // The line grid's menu gets the window's entries at its top (separators included).
    void AddGridMenuTop(const QString& text, std::function<void()> run);

    // ---- what each window does with its own fields
    // The current bill into the controls and lines.
    virtual void ShowBill() = 0;
    // The controls for a new bill (copy: a copy of the current bill).
    virtual void ShowNewBill(bool copy) = 0;
    // The record to save from the controls (in 修改 from the current bill). May throw on a
    // text that is no number.
    virtual void BuildBill() = 0;
    // Saves the built record; on success it becomes the current bill. False with the reason
    // (empty when the stock check refused).
    virtual bool StoreBill(QString& message) = 0;
    virtual void PrintBill() = 0;
    // The fields a new line gets from a goods item (inside Append/Post of the lines); bills
    // without goods lines add none.
    virtual void FillWareLine(const RWare&) {}
    // The warehouse the goods are added in (a line needs one chosen first).
    virtual bool HouseChosen() const { return true; }
    virtual void FocusHouse() {}
    // After every display of a bill (balances).
    virtual void AfterShow() {}
    // The line checks: empty, quantity, repeated goods (setting 20). Empty when fine.
    virtual QString LineErrors();
    // The header's own checks after the required items; false when one refused (and said why).
    virtual bool CheckInputs() { return true; }

    // ---- state helpers
    void SetMode(TBillMode mode);
    // Shows the current bill with the mode it deserves.
    void ShowCurrent();
    bool Loading() const { return m_loading; }
    // An operator change of a header field or a line: 浏览 becomes 修改.
    void Touched();

    void closeEvent(QCloseEvent* e) override;

private:
    void BuildFrame();
    void LoadAndShow(int id);
    void ShowClosed();
    // 新增 and 复制: an empty bill or a copy of the current one, made by the operator now.
    void StartNew(bool copy);
    // Runs show with Loading() set, so that filling the controls is no operator change.
    void Fill(const std::function<void()>& show);
    bool CheckHeader();
    void UpdateStatus();
    void ApplyEnableRules();

    struct TRequired {
        QLabel* Label;
        QWidget* Focus;
        std::function<bool()> Chosen;
    };

    IBillKeeper* m_keeper = nullptr;
    TBillMode m_mode = TBillMode::Closed;
    TBillIdentity m_shown;
    bool m_loading = false;
    TDataSet* m_lines = nullptr;
    QList<QWidget*> m_inputs;
    QList<TRequired> m_required;
    QStringList m_missing;
    QList<QAction*> m_gridItems;

    QToolBar* m_toolbar;
    QLabel* m_title;
    QLabel* m_code;
    QGridLayout* m_head;
    TqdBillGrid* m_grid;
    TqdEdit* m_keyword;
    QToolButton* m_related;
    QGridLayout* m_foot;
    QLabel* m_status;
    QPointer<TWarePickerFrm> m_picker;
    std::unique_ptr<IBillFinder> m_finder;
    TFinderCursor m_cursor;
};
