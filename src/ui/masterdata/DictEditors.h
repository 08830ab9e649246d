#pragma once
// The editors of the small dictionaries. Each is opened on a record (Id 0 for a new one) and
// a save function; 确定 validates, builds the record and calls save, and the dialog closes
// only when the save succeeded, so a refused save keeps the operator's input.
#include "core/Forms.h"
#include "masterdata/MasterRecords.h"

#include <functional>

class QFormLayout;
class TqdComboBox;
class TqdEdit;
class TqdMemo;

template <class R>
class TDictEditorFrm : public TADlgFrm {
public:
    using TSaveFn = std::function<bool(R&)>;
    TDictEditorFrm(const QString& name, const R& record, TSaveFn save, QWidget* parent)
        : TADlgFrm(name, parent), m_record(record), m_save(std::move(save))
    {
    }
    // The record as last built (after a successful 确定: as saved, with its Id).
    const R& Record() const { return m_record; }

protected:
    // Checks the input and shows the message of the first problem (false: stay open).
    virtual bool Validate() = 0;
    // The record from the input (may throw on an unreadable number).
    virtual R Build() const = 0;
    bool OnOk() override;

    R m_record;

private:
    TSaveFn m_save;
};

// The editors' shared form: label column and inputs, built by the subclasses.
QFormLayout* AddEditorForm(TADlgFrm* dlg);
TqdEdit* AddEditRow(QFormLayout* form, const QString& caption, const QString& objectName, int maxLength);
TqdMemo* AddMemoRow(QFormLayout* form, const QString& caption, const QString& objectName);

class TEmployeeEditorFrm : public TDictEditorFrm<REmployee> {
    Q_OBJECT
public:
    TEmployeeEditorFrm(const REmployee& record, TSaveFn save, QWidget* parent = nullptr);
    TqdEdit* NameEdit;
    TqdComboBox* SexBox;
    TqdEdit* TelEdit;
    TqdEdit* AddrEdit;
    TqdMemo* NoteMemo;

protected:
    bool Validate() override;
    REmployee Build() const override;
};

class THouseEditorFrm : public TDictEditorFrm<RHouse> {
    Q_OBJECT
public:
    THouseEditorFrm(const RHouse& record, TSaveFn save, QWidget* parent = nullptr);
    TqdEdit* NameEdit;
    TqdEdit* MgrEdit;
    TqdEdit* TelEdit;
    TqdEdit* AddrEdit;
    TqdEdit* NoteEdit;

protected:
    bool Validate() override;
    RHouse Build() const override;
};

class TBizhongEditorFrm : public TDictEditorFrm<RBizhong> {
    Q_OBJECT
public:
    TBizhongEditorFrm(const RBizhong& record, TSaveFn save, QWidget* parent = nullptr);
    TqdEdit* NameEdit;
    TqdEdit* RateEdit;

protected:
    bool Validate() override;
    RBizhong Build() const override;
};

class TBankEditorFrm : public TDictEditorFrm<RBank> {
    Q_OBJECT
public:
    TBankEditorFrm(const RBank& record, TSaveFn save, QWidget* parent = nullptr);
    TqdEdit* NameEdit;
    TqdEdit* BalanceEdit;
    TqdEdit* NoteEdit;

protected:
    bool Validate() override;
    RBank Build() const override;
};

class TSizeEditorFrm : public TDictEditorFrm<RSize> {
    Q_OBJECT
public:
    TSizeEditorFrm(const RSize& record, TSaveFn save, QWidget* parent = nullptr);
    TqdEdit* NameEdit;
    TqdEdit* NoteEdit;

protected:
    bool Validate() override;
    RSize Build() const override;
};

// Receivable, payable, income and expense items share one editor.
class TFnItemEditorFrm : public TDictEditorFrm<RFnItem> {
    Q_OBJECT
public:
    TFnItemEditorFrm(const RFnItem& record, TSaveFn save, QWidget* parent = nullptr);
    TqdEdit* NameEdit;
    TqdEdit* NoteEdit;

protected:
    bool Validate() override;
    RFnItem Build() const override;
};
