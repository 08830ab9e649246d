#pragma once
// The backup window (备份设置与恢复: plan, directory, backup and restore by hand), the directory
// picker, and the data-clearing window (数据清理).
#include "Forms.h"

#include <functional>

class QButtonGroup;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class TqdEdit;

// The backup window (the caller has checked right 10005).
void EditBackupSettings(QWidget* parent = nullptr);
// The data-clearing window (the caller has checked right -9).
void ClearDataWindow(QWidget* parent = nullptr);
// A directory chosen by the operator, or start when he cancels. A start directory that does
// not exist is ignored when the dialog opens.
QString PickDirectory(const QString& start, QWidget* parent = nullptr);

class TBackupFrm : public TADlgFrm {
    Q_OBJECT
public:
    explicit TBackupFrm(QWidget* parent = nullptr);

    // 备份 and 恢复 (the file dialogs come from ChooseFile).
    void DoBackup();
    void DoRestore();
    int Plan() const;

    QButtonGroup* PlanGroup = nullptr;
    TqdEdit* DirEdit = nullptr;
    QPushButton* PickButton = nullptr;
    QPushButton* BackupButton = nullptr;
    QPushButton* RestoreButton = nullptr;
    QLabel* NoteLabel = nullptr;
    QProgressBar* Progress = nullptr;

    // The file dialogs: save = true for 备份. An empty result cancels. Tests replace them.
    std::function<QString(bool save, const QString& startDir)> ChooseFile;
    std::function<QString(const QString& start)> ChooseDirectory;

protected:
    bool OnOk() override;

private:
    void ShowProgress(int count, int position);
};

class TClearDataFrm : public TADlgFrm {
    Q_OBJECT
public:
    explicit TClearDataFrm(QWidget* parent = nullptr);
    // -1 while nothing is chosen, 0 business data, 1 everything.
    int Choice() const;

    QRadioButton* BusinessRadio = nullptr;
    QRadioButton* AllRadio = nullptr;

protected:
    bool OnOk() override;
};
