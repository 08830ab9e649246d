#pragma once
// The first-steps page (首次使用) for a new database.
#include "Forms.h"

class QCheckBox;

class TWelcomeFrm : public TAInfoDlgFrm {
    Q_OBJECT
public:
    explicit TWelcomeFrm(QWidget* parent = nullptr);

    // "我已经看过了，以后请不要再显示此页面"; ticking it stores at once that the page is not wanted.
    QCheckBox* SeenCheck = nullptr;
    // The page's text (HTML).
    static QString PageHtml();
};
