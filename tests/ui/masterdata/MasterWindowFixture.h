#pragma once
// Shared pieces of the master-data window tests: the logged-in operator (from the business
// fixture), a driver that plays the operator on a dialog in place of its modal run, ways to
// find the open list window, its toolbar buttons and a dialog's fields, and the fixture that
// installs the editors and deletes the windows a test left open.
#include "../../masterdata/MasterFixture.h"

#include "core/QdControls.h"
#include "masterdata/CodeTree.h"
#include "masterdata/InfoListFrm.h"
#include "masterdata/MasterDataWindows.h"
#include "reports/QdDBGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QToolBar>

#include <functional>

// Replaces a window's runner seam for the scope: the driver shows the dialog, plays the
// operator on it (fills fields, presses 确定) and the run counts as confirmed when the dialog
// closed with OK. TRun is what the seam hands over, TFrm what the play expects (a runner
// shared by several editors hands over their base class).
template <class TFrm, class TRun = TFrm>
class TDialogDriver {
public:
    using TRunner = std::function<bool(TRun&)>;
    using TPlay = std::function<void(TFrm&)>;
    // What happens to a dialog the play left open, before the runner returns.
    enum class TLeftOpen { Keep, Reject, Hide };

    TDialogDriver(TRunner& runner, TPlay play, TLeftOpen leftOpen = TLeftOpen::Keep) : m_runner(runner), m_saved(runner)
    {
        runner = [this, play = std::move(play), leftOpen](TRun& f) {
            ++Runs;
            f.show();
            auto* frm = qobject_cast<TFrm*>(&f);
            EXPECT_NE(frm, nullptr) << "not a " << TFrm::staticMetaObject.className();
            if (frm && play)
                play(*frm);
            StayedOpen = f.isVisible();
            const bool ok = f.result() == QDialog::Accepted && !f.isVisible();
            if (f.isVisible() && leftOpen == TLeftOpen::Reject)
                f.reject();
            else if (leftOpen == TLeftOpen::Hide)
                f.hide();
            return ok;
        };
    }
    ~TDialogDriver() { m_runner = m_saved; }
    TDialogDriver(const TDialogDriver&) = delete;
    TDialogDriver& operator=(const TDialogDriver&) = delete;

    int Runs = 0;
    bool StayedOpen = false;

private:
    TRunner& m_runner;
    TRunner m_saved;
};

// The dictionary, partner and goods editors behind the list windows' 添加/修改.
class TEditorDriver : public TDialogDriver<TADlgFrm> {
public:
    explicit TEditorDriver(TPlay play) : TDialogDriver(DictEditorRunner(), std::move(play)) {}
};

// The visible top-level window of this class, or nullptr.
template <class TFrm>
TFrm* OpenFrm()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TFrm*>(w); f && f->isVisible())
            return f;
    return nullptr;
}

// The toolbar button with this text, as the operator clicks it.
inline QAction* Tool(TInfoListFrm* f, const QString& text)
{
    for (QAction* a : f->ToolBar()->actions())
        if (a->text() == text)
            return a;
    ADD_FAILURE() << "no tool " << text.toStdString();
    static QAction none;
    return &none;
}

// A dialog's input field by object name.
inline TqdEdit* Edit(TADlgFrm& f, const char* name) { return f.findChild<TqdEdit*>(QString::fromLatin1(name)); }

// Types into a field as the operator does (textEdited, not a program's setText).
inline void Type(TqdEdit* edit, const QString& text)
{
    edit->setText(text);
    Q_EMIT edit->textEdited(text);
}

// Chooses the list window's search field by its caption, as the operator does.
inline void ChooseField(TInfoListFrm* f, const QString& caption)
{
    const int index = f->SearchFieldBox()->findText(caption);
    ASSERT_GE(index, 0) << caption.toStdString();
    f->SearchFieldBox()->setCurrentIndex(index);
    Q_EMIT f->SearchFieldBox()->activated(index);
}

// The values of one column of a grid, in row order.
inline QStringList GridColumn(TqdDBGrid* grid, const QString& field)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->ValueAt(r, field).toString();
    return out;
}

// A category or district row as a picker hands it over.
inline RTreeRow TreeRow(int id, const QString& code, const QString& name)
{
    RTreeRow r;
    r.Id = id;
    r.Code = code;
    r.Name = name;
    return r;
}

// The node of a tree with this name, or nullptr.
inline TCodeTree::Node* NodeNamed(TCodeTree* tree, const QString& name)
{
    for (TCodeTree::Node* node : tree->Nodes())
        if (node->Row.Name == name)
            return node;
    return nullptr;
}

// The master-data windows on a fresh database with "sa" logged in; an unexpected question
// (e.g. the problem report) is answered no.
class MasterWindowTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        InstallMasterDataWindows();
        prompter.DefaultAnswer = false;
    }
    void TearDown() override
    {
        // Deleting a window deletes its own top-level children (menus, dialogs) too: collect first.
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TInfoListFrm*>(w) || qobject_cast<TADlgFrm*>(w))
                windows << w;
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
        DbTest::TearDown();
    }
    TOperatorScope sa{QStringLiteral("sa")};
};
