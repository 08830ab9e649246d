// The backup window, the data-clearing window, the upgrade window and the script editor.
#include "DbTest.h"
#include "Shots.h"

#include "core/BackupFrm.h"
#include "core/QdControls.h"
#include "core/UpgradeFrm.h"
#include "core/Backup.h"
#include "data/Upgrade.h"

#include <QButtonGroup>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QApplication>
#include <QMouseEvent>

// Drives the backup, data-clearing, upgrade and script-editor windows against a seeded database,
// and checks both what the operator is told and what ends up in the tables. The fixture seeds one
// warehouse, one ware and one move row, so restore, clearing and upgrade have rows to lose or
// keep. Each test swaps the window's file picker, directory picker or restart hook for a lambda.
// It queues yes/no answers or input strings on the shared prompter before the click that consumes
// them. Results are read back through the prompter's last message and Rows(), so the order of
// enqueue and click matters.
class SafetyWindowTest : public DbTest {
protected:
    void SetUp() override
    {
        // Seeding runs only after the base setup, so every parameterised engine starts from the
        // same three rows.
        DbTest::SetUp();
        // A fatal failure in the base setup leaves no usable database; returning here keeps it
        // from cascading into insert errors.
        if (HasFatalFailure())
            return;
        Db().Execute(QStringLiteral("insert into warehouse(Id, Name) values (1, '总仓')"));
        Db().Execute(QStringLiteral("insert into ware(Id, Code, Name, CostId) values (1, 'W1', '货品1', 0)"));
        Db().Execute(QStringLiteral("insert into move(Id, Code, BizDate, OutId, InId) values (1, 'DB13090001', '2013-09-02', 1, 1)"));
    }
    // Runs a single-value query, typically a count, and converts it to int so row counts compare
    // directly.
    int Rows(const QString& sql) { return Db().Scalar(sql).toInt(); }
    // Scratch folder, removed with the fixture; it holds the backup files and serves as the
    // configured backup directory.
    QTemporaryDir dir;
};

TEST_P(SafetyWindowTest, BackupWindowStoresThePlanAndBacksUpAndRestores)
{
    // The stored settings are picked up when the window is built, and the folder comes back with a
    // trailing separator appended.
    SaveBackupSettings({BackupPlan::Monday, dir.path()});
    TBackupFrm f;
    EXPECT_EQ(f.Plan(), BackupPlan::Monday);
    EXPECT_EQ(f.DirEdit->text(), dir.path() + QDir::separator());
    EXPECT_FALSE(f.NoteLabel->text().isEmpty());

    // 备份 into a file named without extension gets ".bak".
    QString asked;
    // The picker is replaced so no dialog opens. asked records the start folder. The save call
    // returns a name without extension, so the window must add .bak itself, and the open call
    // returns the name that results.
    f.ChooseFile = [&](bool save, const QString& start) {
        asked = start;
        return save ? dir.filePath(QStringLiteral("by-hand")) : dir.filePath(QStringLiteral("by-hand.bak"));
    };
    f.BackupButton->click();
    EXPECT_EQ(asked, dir.path() + QDir::separator());
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n备份操作执行成功!"));
    ASSERT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("by-hand.bak"))));

    // 恢复: cancelled first, then done.
    Db().Execute(QStringLiteral("delete from move"));
    // The queued false answers the confirmation, so this restore stops after asking and the count
    // stays 0.
    prompter.Answers.enqueue(false);
    f.RestoreButton->click();
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n您确定要进行数据恢复操作吗?\t"));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from move")), 0);
    prompter.Answers.enqueue(true);
    f.RestoreButton->click();
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n恢复操作执行成功!"));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from move")), 1);

    // A bad file is refused with its reason.
    f.ChooseFile = [&](bool, const QString&) { return dir.filePath(QStringLiteral("nothing.bak")); };
    f.RestoreButton->click();
    EXPECT_TRUE(prompter.Last().startsWith(QStringLiteral("\r\n备份文件"))) << prompter.Last().toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from move")), 1);

    // The directory picker and OK.
    f.ChooseDirectory = [&](const QString&) { return QStringLiteral("/srv/lzjxc-backup"); };
    f.PickButton->click();
    // Plan radio buttons are looked up by their BackupPlan value used as the button id.
    f.PlanGroup->button(BackupPlan::EveryExit)->setChecked(true);
    // Shown first so that isVisible() after OK reflects the window closing, not a window that
    // never opened.
    f.show();
    f.OkButton()->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(LoadBackupSettings().TypeId, BackupPlan::EveryExit);
    EXPECT_EQ(LoadBackupSettings().BackDir, QStringLiteral("/srv/lzjxc-backup") + QDir::separator());
}

TEST_P(SafetyWindowTest, ClearDataWindowNeedsAChoiceAndConfirmation)
{
    TClearDataFrm f;
    f.show();
    // With no scope chosen, OK warns and the window stays open.
    f.OkButton()->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n必须选择要清除的数据范围!\t"));

    f.AllRadio->setChecked(true);
    // Declining the confirmation must leave every table untouched.
    prompter.Answers.enqueue(false);
    f.OkButton()->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from ware")), 1);

    prompter.Answers.enqueue(true);
    f.OkButton()->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from move")), 0);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from ware")), 0);
}

TEST_P(SafetyWindowTest, UpgradeWindowRunsTheChosenScript)
{
    // Two upgrade entries: a good script inserting one sizes row, and a bad one whose insert is
    // followed by an invalid statement.
    TUpgradeSet set;
    set.Load();
    set.AppendVersion(QStringLiteral("2.50"));
    set.SetCurrentScript(QStringLiteral("old\ninsert into sizes(Id, Name) values (1, 'S')"));
    set.AppendVersion(QStringLiteral("坏脚本"));
    set.SetCurrentScript(QStringLiteral("old\ninsert into sizes(Id, Name) values (2, 'M')\nbogus"));
    set.Store();

    TUpgradeFrm f;
    int restarted = 0;
    // Counts restart requests instead of restarting the process.
    f.Restart = [&] { ++restarted; };
    ASSERT_EQ(f.VersionList->count(), 2);
    EXPECT_FALSE(f.OkButton()->isEnabled());
    EXPECT_FALSE(f.SetupButton->isVisibleTo(&f));
    // Only the third double-click on the picture reveals the setup button; the first two leave it
    // hidden.
    for (int i = 0; i < 3; ++i) {
        const QPointF at(f.Picture->rect().center());
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, f.Picture->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.Picture, &dbl);
        if (i < 2) {
            EXPECT_FALSE(f.SetupButton->isVisibleTo(&f));
        }
    }
    EXPECT_TRUE(f.SetupButton->isVisibleTo(&f));

    f.show();
    // Row 1 is the bad script. The window stays open, the message quotes the failing statement,
    // and the zero count shows its earlier insert did not persist.
    f.VersionList->setCurrentRow(1);
    f.OkButton()->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(prompter.Last().contains(QStringLiteral("附当时语句是:bogus")));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from sizes")), 0);
    EXPECT_EQ(restarted, 0);

    // Row 0 is the good script: the window closes, one sizes row exists, and one restart is
    // requested.
    f.VersionList->setCurrentRow(0);
    f.OkButton()->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n恭喜! 数据库升级成功,软件将重新启动!"));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from sizes")), 1);
    EXPECT_EQ(restarted, 1);
}

TEST_P(SafetyWindowTest, ScriptEditorAddsRenamesDeletesAndStores)
{
    // Built with an empty version name and no stored versions, so the editor is read-only and
    // testing is disabled.
    TScriptEditFrm f{QString()};
    EXPECT_EQ(f.VersionList->count(), 0);
    EXPECT_TRUE(f.ScriptEdit->isReadOnly());
    EXPECT_FALSE(f.TestButton->isEnabled());

    // Answers consumed in order: the two adds take 3.0 and 2.0, and the rename takes 2.1.
    for (const char* v : {"3.0", "2.0", "2.1"})
        prompter.Inputs.enqueue(QString::fromLatin1(v));
    f.AddButton->click();
    f.ScriptEdit->setPlainText(QStringLiteral("v3\ninsert into sizes(Id, Name) values (5, 'L')"));
    EXPECT_TRUE(f.TestButton->isEnabled());
    f.AddButton->click();
    EXPECT_TRUE(f.ScriptEdit->toPlainText().isEmpty());
    f.ScriptEdit->setPlainText(QStringLiteral("v2"));
    f.RenameButton->click();
    // 3.0 stays in row 0, so the renamed second entry is read at row 1.
    EXPECT_EQ(f.VersionList->item(1)->text(), QStringLiteral("2.1"));

    // 测试 really runs the script.
    f.VersionList->setCurrentRow(0);
    EXPECT_EQ(f.ScriptEdit->toPlainText(), QStringLiteral("v3\ninsert into sizes(Id, Name) values (5, 'L')"));
    f.TestButton->click();
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\nOK! 测试成功!!!"));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from sizes")), 1);

    // Deleting row 1 leaves one version and shows its script.
    f.VersionList->setCurrentRow(1);
    f.DeleteButton->click();
    EXPECT_EQ(f.VersionList->count(), 1);
    EXPECT_EQ(f.ScriptEdit->toPlainText(), QStringLiteral("v3\ninsert into sizes(Id, Name) values (5, 'L')"));
    f.show();
    // On OK, only the remaining version reaches the upgrade table.
    f.OkButton()->click();
    EXPECT_EQ(prompter.Last(), QStringLiteral("保存成功"));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from upgrade")), 1);
    EXPECT_EQ(Db().Scalar(QStringLiteral("select Version from upgrade")).toString(), QStringLiteral("3.0"));
}

TEST_P(SafetyWindowTest, Shots)
{
    TUpgradeSet set;
    set.Load();
    // All three versions get the same sample script, so each list row has content to show.
    for (const char* v : {"2.50 (Access)", "3.00 (Access)", "3.10 (SQL Server)"}) {
        set.AppendVersion(QString::fromUtf8(v));
        set.SetCurrentScript(QStringLiteral("qdjxc32.mdb\n// 货品\nATTACH DATABASE '%mdb' AS old\ninsert into ware(Id, Code, Name) select Id, Code, Name from old.ware\nmsg:货品已复制\nDETACH DATABASE old"));
    }
    set.Store();
    SaveBackupSettings({BackupPlan::EveryExit, dir.path()});
    TBackupFrm backup;
    SaveShot(&backup, QStringLiteral("BackupFrm"));
    TClearDataFrm clear;
    SaveShot(&clear, QStringLiteral("ClearDataFrm"));
    TUpgradeFrm upgrade;
    // Row 1 is selected and the hidden setup button is forced visible so the picture includes it.
    upgrade.VersionList->setCurrentRow(1);
    upgrade.SetupButton->setVisible(true);
    SaveShot(&upgrade, QStringLiteral("UpgradeFrm"));
    TScriptEditFrm editor(QStringLiteral("3.00 (Access)"));
    editor.resize(1000, 600);
    SaveShot(&editor, QStringLiteral("ScriptEditFrm"));
}

// Without this instantiation none of the TEST_P cases above would run.
INSTANTIATE_DB_TEST(SafetyWindowTest);
