#pragma once
// The price history of one goods item, newest first: the latest 50 lines over all partners,
// or up to 2000 lines of one partner when the check box is ticked. The purchase side
// ("历史进价信息", grids 260/261) and the sales side ("历史售价信息", grids 262/263) differ only in
// the line query, the partner kind and their texts.
#include "masterdata/PickControls.h"
#include "ui/core/Forms.h"

#include <functional>
#include <memory>

class QCheckBox;
class QToolButton;
class TTradeDetails;
class TqdDBGrid;
class TqdEdit;

struct TPriceHistoryInfo {
    QString ObjectName;  // "BuyPriceFrm"
    QString Caption;     // "历史进价信息"
    QString CheckText;   // "特定供应商"
    THolderKind PartnerKind = THolderKind::Supplier;
    int GridOnePartner = 0;
    int GridAllPartners = 0;
    std::function<std::unique_ptr<TTradeDetails>()> MakeDetails;
    // The partner's row by Id; false when there is none.
    std::function<bool(int id, QVariantMap& values)> FindPartner;
};

class TPriceHistoryFrm : public TAInfoDlgFrm {
    Q_OBJECT
public:
    TPriceHistoryFrm(const TPriceHistoryInfo& info, QWidget* parent = nullptr);
    ~TPriceHistoryFrm() override;
    QSize sizeHint() const override { return QSize(860, 520); }

    // Loads the goods item and the partner (ticking the box when found) and runs the query.
    void Open(int wareId, int partnerId);
    // The query for the goods item and the box's state.
    void Query();
    // Another goods item / partner as "..." takes it.
    void SetWare(int wareId);
    void SetPartner(int partnerId);
    void SetOnePartner(bool on);

    int WareId() const { return m_wareId; }
    QCheckBox* OnePartnerBox() const { return m_one; }
    TqdEdit* PartnerEdit() const { return m_partnerEdit; }
    TqdEdit* WareCodeEdit() const { return m_code; }
    TqdDBGrid* Grid() const { return m_grid; }
    TTradeDetails* Details() const { return m_details.get(); }

private:
    void PickWare();
    void PickPartner();
    void ApplyPartnerState();

    TPriceHistoryInfo m_info;
    std::unique_ptr<TTradeDetails> m_details;
    TRecordHolder m_partner;
    int m_wareId = 0;
    TqdEdit* m_code;
    TqdEdit* m_name;
    TqdEdit* m_partNo;
    TqdEdit* m_brand;
    TqdEdit* m_package;
    QToolButton* m_warePick;
    QCheckBox* m_one;
    TqdEdit* m_partnerEdit;
    QToolButton* m_partnerPick;
    TqdDBGrid* m_grid;
};

// How the window is run: modally; tests put a driver here.
std::function<void(TPriceHistoryFrm&)>& PriceHistoryRunner();
