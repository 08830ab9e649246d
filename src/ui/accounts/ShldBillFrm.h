/*
 * Declares the other receivable and payable bill window and its two fixed-side subclasses. The
 * accessors find controls by the object names the description gives its boxes, so renaming a box
 * there breaks its accessor here. The window keeps the side by reference for as long as it lives.
 */
#pragma once
// "其他应收" and "其他应付": the other receivable and payable bill windows, one window with two
// descriptions, on the shared window of the bills without lines.
#include "accounts/ShldBill.h"
#include "ui/bills/SingleBillFrm.h"
#include "ui/reports/ReportPrint.h"

#include <functional>

class TShldBillFrm : public TSingleBillOf<RShld> {
    Q_OBJECT
public:
    TShldBillFrm(const TShldSide& side, QWidget* parent = nullptr);

    const TShldSide& Side() const { return m_side; }
    // Looked up by name on every call; the result is null if no box carries that name.
    TBillChoice* PartnerBox() const { return Choice(QStringLiteral("PartnerBox")); }
    TBillChoice* ItemBox() const { return Choice(QStringLiteral("ItemBox")); }
    TqdEdit* FundEdit() const { return Edit(QStringLiteral("FundEdit")); }
    TqdComboBox* SignBox() const { return Combo(QStringLiteral("SignBox")); }
    TBillChoice* HandmanBox() const { return Choice(QStringLiteral("HandmanBox")); }
    TqdEdit* NoteEdit() const { return Edit(QStringLiteral("NoteEdit")); }

private:
    // Only a reference is stored, so the side passed in must outlive the window; the two
    // subclasses pass ShldSide::In and ShldSide::Out.
    const TShldSide& m_side;
};

class TShldinBillFrm : public TShldBillFrm {
    Q_OBJECT
public:
    explicit TShldinBillFrm(QWidget* parent = nullptr) : TShldBillFrm(ShldSide::In, parent) {}
};

class TShldoutBillFrm : public TShldBillFrm {
    Q_OBJECT
public:
    explicit TShldoutBillFrm(QWidget* parent = nullptr) : TShldBillFrm(ShldSide::Out, parent) {}
};

bool OpenShldinBillFrm(QWidget* owner, int billId);
bool OpenShldoutBillFrm(QWidget* owner, int billId);

