#pragma once
// 操作员及权限: the list of operators (all but sa) and the editor of one operator with his
// rights. The caller checks right 100001 before opening it.
#include "Forms.h"
#include "core/Operator.h"

#include <functional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class TqdEdit;

// Runs the operator window modally.
void ShowOperatorList(QWidget* parent = nullptr);

class TOperatorEditFrm : public TADlgFrm {
    Q_OBJECT
public:
    explicit TOperatorEditFrm(QWidget* parent = nullptr);

    // Fills the editor. isNew: the login id can be typed and no hint about keeping the
    // password is shown. Both password boxes get op.Password, so pass it empty for a stored
    // operator (the stored text is a hash) and with the typed text when reopening.
    void SetOperator(const TOperator& op, bool isNew);
    // The typed values; Password is the typed one (empty: keep the stored password).
    TOperator Operator() const;

    // Checks the input as 确定 does; false keeps the window open with the focus on the fault.
    bool TryAccept();

    bool IsRightTicked(int row) const;
    void SetRightTicked(int row, bool on);
    // Ticked right numbers in list order.
    QVector<int> TickedRights() const;

    TqdEdit* LoginIdEdit() const { return m_loginId; }
    TqdEdit* NameEdit() const { return m_name; }
    TqdEdit* ContactEdit() const { return m_contact; }
    TqdEdit* NoteEdit() const { return m_note; }
    TqdEdit* PasswordEdit() const { return m_password; }
    TqdEdit* Password2Edit() const { return m_password2; }
    QLabel* PasswordHint() const { return m_hint; }
    QListWidget* RightsList() const { return m_rights; }

protected:
    bool OnOk() override { return TryAccept(); }

private:
    void RightChanged(QListWidgetItem* item);

    TqdEdit* m_loginId;
    TqdEdit* m_name;
    TqdEdit* m_contact;
    TqdEdit* m_note;
    TqdEdit* m_password;
    TqdEdit* m_password2;
    QLabel* m_hint;
    QListWidget* m_rights;
    bool m_syncing = false;
};

class TOperatorFrm : public TAInfoDlgFrm {
    Q_OBJECT
public:
    explicit TOperatorFrm(QWidget* parent = nullptr);

    // 添加, 属性 and 删除.
    void AddOperator();
    void EditSelected();
    void DeleteSelected();

    // Selects the list entry of a login id; false when there is none.
    bool Select(const QString& loginId);
    QString SelectedLoginId() const;

    QListWidget* List() const { return m_list; }
    QPushButton* PropButton() const { return m_prop; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* DeleteButton() const { return m_delete; }
    TOperatorSet* Operators() const { return m_set; }

    // Runs the editor; true when it was confirmed. Modal by default; tests fill and confirm
    // the editor here instead.
    std::function<bool(TOperatorEditFrm&)> RunEditor;

private:
    // Opens the editor until the operator is stored or the editor is cancelled.
    void EditLoop(TOperator op, bool isNew);
    bool Store(const TOperator& op, bool isNew);
    void UpdateButtons();

    TOperatorSet* m_set;
    QListWidget* m_list;
    QPushButton* m_prop;
    QPushButton* m_add;
    QPushButton* m_delete;
};
