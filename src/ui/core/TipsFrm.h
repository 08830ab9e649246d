#pragma once
// The daily tip (每日一贴).
#include "Forms.h"

#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;

class TTipsFrm : public TAInfoDlgFrm {
    Q_OBJECT
public:
    explicit TTipsFrm(QWidget* parent = nullptr);

    // The tips, in their fixed order.
    static const QStringList& Tips();
    // Shows a tip chosen at random.
    void ShowRandomTip();
    // The tip shown now (without the leading line breaks).
    QString CurrentTip() const { return m_tip; }

    QLabel* TipLabel = nullptr;
    QPushButton* PrevButton = nullptr;
    QPushButton* NextButton = nullptr;
    // "启动时显示每日一贴", stored at once in key 1.
    QCheckBox* ShowAtStartCheck = nullptr;

private:
    QString m_tip;
};
