#pragma once
// 关于: what program this is, which build, and which database it works on.
#include "Forms.h"

void ShowAbout(QWidget* parent = nullptr);

class TAboutFrm : public TAInfoDlgFrm {
    Q_OBJECT
public:
    explicit TAboutFrm(QWidget* parent = nullptr);
    // "SQLite  /path/file.db" or "PostgreSQL  host / database"; "未连接" without a connection.
    static QString DatabaseText();
};
