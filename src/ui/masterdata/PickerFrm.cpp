/*
 * A modal "选择" dialog over a TInfoList it does not own. It holds a search box that narrows the
 * list, a grid bound to the list's data set, add and edit actions, and a record count. OK goes
 * through OnOk to the list's Pick. RunPicker installs its own OnPickRow for one run: it forwards
 * each chosen row to the caller's callback, records whether one was taken, and restores the list's
 * previous callback afterwards, also when an exception escapes. Enter in the grid and a
 * double-click both press OK, and Down in the search box moves to the grid. PickerRunner is a hook
 * that tests can replace.
 */
#include "PickerFrm.h"

#include "core/ErrorDisplay.h"
#include "core/QdControls.h"
#include "masterdata/MasterSet.h"
#include "reports/QdDBGrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TPickerFrm::TPickerFrm(TInfoList* list, QWidget* parent) : TADlgFrm(QStringLiteral("PickerFrm"), parent), m_list(list)
{
    setWindowTitle(QStringLiteral("选择"));

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(new QLabel(QStringLiteral("搜索"), this));
    m_search = new TqdEdit(this);
    m_search->setObjectName(QStringLiteral("SearchEdit"));
    m_search->setPlaceholderText(QStringLiteral("不输入任何字符将会显示所有记录"));
    top->addWidget(m_search, 1);
    m_add = new QPushButton(QStringLiteral("新增"), this);
    m_add->setObjectName(QStringLiteral("AddButton"));
    // Without autoDefault off, a focused button could take Enter as the dialog's default instead
    // of OK.
    m_add->setAutoDefault(false);
    m_menu = new QPushButton(QStringLiteral("设置 ▼"), this);
    m_menu->setObjectName(QStringLiteral("MenuButton"));
    m_menu->setAutoDefault(false);
    top->addWidget(m_add);
    top->addWidget(m_menu);
    Body()->addLayout(top);

    m_grid = new TqdDBGrid(this);
    m_grid->setObjectName(QStringLiteral("PickGrid"));
    m_grid->setMinimumSize(560, 300);
    Body()->addWidget(m_grid, 1);
    m_count = new QLabel(this);
    Body()->addWidget(m_count);

    // A list already open is used as it stands, with any narrowing it has; only a closed one is
    // opened with all rows.
    if (!m_list->Set()->Active())
        m_list->OpenAll();
    m_grid->SetDataSet(m_list->Set()->DataSet());
    m_grid->SetLayoutId(m_list->Info().PickerGrid);
    m_grid->AddMenuItemTop(QStringLiteral("修改"), [this] { EditRow(); });
    m_grid->AddMenuItemTop(QStringLiteral("增加"), [this] { AddRow(); });

    connect(m_add, &QPushButton::clicked, this, &TPickerFrm::AddRow);
    connect(m_menu, &QPushButton::clicked, this, [this] { m_grid->PopupButtonClick(m_menu); });
    connect(m_search, &QLineEdit::textChanged, this, &TPickerFrm::SearchChanged);
    // A double-click takes the same path as OK, so the list's pick callback decides whether the
    // dialog closes.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { OkButton()->click(); });
    setTabOrder(m_search, m_grid);
    resize(QSize(620, 460).expandedTo(sizeHint()));
    UpdateCount();
}

TPickerFrm::~TPickerFrm()
{
    // The list outlives the picker; the grid must let go of its set first.
    m_grid->SetDataSet(nullptr);
}

bool TPickerFrm::LocateId(int id)
{
    TDataSet* ds = m_list->Set()->DataSet();
    // A closed data set reports false without trying to locate the row.
    return ds->Active() && ds->Locate(QStringLiteral("Id"), id);
}

void TPickerFrm::AddRow()
{
    RunGuarded([this] { m_list->Add(); });
    // Add and edit can change the number of rows, so the count is refreshed afterwards, outside
    // the guard, even if the action failed.
    UpdateCount();
}

void TPickerFrm::EditRow()
{
    RunGuarded([this] { m_list->Edit(); });
    UpdateCount();
}

void TPickerFrm::SearchChanged(const QString& text)
{
    // Leading and trailing spaces are dropped: "  abc " narrows by "abc", and a box of only spaces
    // narrows by an empty keyword.
    const QString keyword = text.trimmed();
    RunGuarded([this, &keyword] { m_list->Narrow(keyword); });
    UpdateCount();
}

void TPickerFrm::UpdateCount()
{
    const TMasterSet* set = m_list->Set();
    // A closed set shows 0 rather than asking for its record count.
    m_count->setText(QStringLiteral("共 %1 条记录").arg(set->Active() ? set->RecordCount() : 0));
}

bool TPickerFrm::OnOk()
{
    bool taken = false;
    // If Pick throws, taken stays false and the dialog stays open.
    RunGuarded([this, &taken] { taken = m_list->Pick(); });
    return taken;
}

// The dialog filters the application's events (Enter moving on in line edits); the picker
// adds its own keys there.
bool TPickerFrm::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Returning true consumes Enter, so the grid does not also move down a row.
        if (o == m_grid && enter) {
            OkButton()->click();
            return true;
        }
        if (o == m_search && k->key() == Qt::Key_Down) {
            m_grid->setFocus();
            return true;
        }
    }
    return TADlgFrm::eventFilter(o, e);
}

std::function<bool(TPickerFrm& picker)>& PickerRunner()
{
    // One static function object is shared by all pickers; assigning to the returned reference
    // replaces it for all later runs.
    static std::function<bool(TPickerFrm&)> runner = [](TPickerFrm& picker) { return picker.Execute(); };
    return runner;
}

bool RunPicker(TInfoList& list, const QVariant& locateId, const std::function<bool(const QVariantMap&)>& pick, QWidget* parent)
{
    bool taken = false;
    // The list's own callback is saved by value so it can be put back after the run.
    const auto saved = list.OnPickRow;
    // The lambda captures pick and taken by reference; they live only during this call, which is
    // why the saved callback is restored before returning.
    list.OnPickRow = [&pick, &taken](const QVariantMap& values) {
        // An empty pick function counts as refusing the row.
        taken = pick && pick(values);
        return taken;
    };
    try {
        TPickerFrm picker(&list, parent);
        // Only a present Id is located. One not found moves to the first row; a null Id leaves the
        // current row as the open set has it.
        if (!locateId.isNull() && locateId.isValid() && !picker.LocateId(locateId.toInt()))
            list.Set()->DataSet()->First();
        PickerRunner()(picker);
    } catch (...) {
        list.OnPickRow = saved;
        throw;
    }
    list.OnPickRow = saved;
    return taken;
}
