// The import wizard driven page by page from the list windows' "导入", on both engines: files
// written by real spreadsheet writers, titles that match or need mapping, rows deleted on the
// last page, a failing row that takes the whole import back, and the rows left without a
// district.
#include "MasterWindowFixture.h"
#include "Shots.h"

#include "core/Mall.h"
#include "masterdata/DataImportFrm.h"
#include "masterdata/EmpListFrm.h"
#include "masterdata/PartnerListFrm.h"
#include "masterdata/WareListFrm.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

// Plays the operator on the shown wizard instead of a modal loop.
class TWizardDriver : public TDialogDriver<TDataImportFrm> {
public:
    // Hands the play to the base driver together with the runner the import wizard is started
    // through; the tests read Runs afterwards, so 0 means the wizard never opened and 1 that the
    // play ran once.
    explicit TWizardDriver(TPlay play) : TDialogDriver(DataImportRunner(), std::move(play)) {}
};

// Answers the open dialog of page 1.
class TFileAnswer {
public:
    // Saves the asker installed before and puts in one that ignores its arguments, counts each
    // call in Asked and always returns the given path, so a browse click on page 1 gets that path
    // without a real dialog.
    explicit TFileAnswer(const QString& path) : m_saved(ImportFileAsker())
    {
        ImportFileAsker() = [this, path](QWidget*, const QString&) {
            ++Asked;
            return path;
        };
    }
    // Puts the saved asker back, so the replacement, which holds a pointer to this object, is not
    // called after the object is gone, and later tests see the earlier asker.
    ~TFileAnswer() { ImportFileAsker() = m_saved; }
    // How often the open dialog was asked for; one browse click gives 1.
    int Asked = 0;

private:
    std::function<QString(QWidget*, const QString&)> m_saved;
};

// Builds a path into the checked-in test data, e.g. "goods.xls" gives SourceDir() followed by
// "/tests/masterdata/data/goods.xls".
QString Fixture(const QString& name) { return SourceDir() + QStringLiteral("/tests/masterdata/data/") + name; }

// Finds a target field by field name with a linear search over the importer's target list; the
// position returned is the index used with Mapping() and SetMapping(). When no field matches it
// records a non-fatal failure and returns -1, so the test goes on.
int TargetIndex(const TDataImportFrm& w, const QString& field)
{
    const QList<TField*> fields = w.Importer()->TargetFields();
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i]->FieldName() == field)
            return i;
    ADD_FAILURE() << "no target " << field.toStdString();
    return -1;
}

// Writes the text as UTF-8, and the file is closed when f goes out of scope, so the content is on
// disk before the wizard reads it; a failed open ends only this helper, since ASSERT_TRUE returns
// from the function it is in.
void WriteText(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

class ImportWindow : public MasterWindowTest {
protected:
    // A fresh temporary directory per test for the written files; QTemporaryDir removes it with
    // its contents when the fixture is destroyed.
    QTemporaryDir dir;
};

} // namespace

// Goods from an .xls written by xlwt: a missing file keeps page 1, the titles match the labels
// so no mapping is needed, the deleted row stays out, and the list shows the new goods.
TEST_P(ImportWindow, GoodsFromAnXlsWorkbookPageByPage)
{
    Mall().ShowWareList();
    auto* list = OpenFrm<TWareListFrm>();
    ASSERT_NE(list, nullptr);
    // Rows of the list before the import; two of the three sheet rows get imported, so the list
    // ends at before + 2.
    const int before = list->Grid()->model()->rowCount();
    // A name inside the fresh temporary directory, so the file cannot exist.
    const QString missing = dir.filePath(QStringLiteral("没有这个文件.xls"));
    // Installed before the wizard opens, so the browse click on page 1 is answered with the
    // fixture workbook.
    TFileAnswer answer(Fixture(QStringLiteral("goods.xls")));

    // The play runs while the list's import tool is triggered below and walks the four pages in
    // order; an ASSERT in it ends only the play.
    TWizardDriver driver([&](TDataImportFrm& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("导入"));
        EXPECT_EQ(w.Page(), TDataImportFrm::PageFile);
        EXPECT_TRUE(w.ExampleLabel->text().endsWith(QStringLiteral("ware.xlsx"))) << w.ExampleLabel->text().toStdString();
        // Page 1 has no way back and no OK yet; OK appears only on page 4.
        EXPECT_FALSE(w.OkButton()->isVisible());
        EXPECT_FALSE(w.PriorButton->isEnabled());

        // 1: a file that is not there.
        w.FileEdit->setText(missing);
        // Next with a missing file must keep page 1 and warn with the full path inside the
        // message.
        w.NextButton->click();
        EXPECT_EQ(w.Page(), TDataImportFrm::PageFile);
        EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n源文件%1不存在,请检查.").arg(missing));
        EXPECT_EQ(prompter.All.last().Kind, QStringLiteral("warning"));
        // The browse answer is expected to replace the missing path, after which GoNext can leave
        // page 1.
        w.BrowseButton->click();
        EXPECT_EQ(answer.Asked, 1);
        SaveShot(&w, QStringLiteral("import_1_file"));
        // GoNext reports whether the page moved on; the ASSERT stops the play if it did not.
        ASSERT_TRUE(w.GoNext());

        // 2: the worksheets, the first one previewed.
        ASSERT_EQ(w.Page(), TDataImportFrm::PageSheet);
        EXPECT_EQ(w.SheetBox->count(), 2);
        EXPECT_EQ(w.SheetBox->currentText(), QStringLiteral("货品"));
        // Three goods rows under a title row, eight columns; the preview keys its columns C1 to C8
        // by position, so C1 holds the names and the date in C8 of row 0 comes back as yyyy-MM-dd
        // text.
        EXPECT_EQ(w.PreviewGrid->model()->rowCount(), 3);
        ASSERT_EQ(w.PreviewGrid->ColumnCount(), 8);
        EXPECT_EQ(w.PreviewGrid->Column(0)->Title(), QStringLiteral("品名"));
        EXPECT_EQ(w.PreviewGrid->Column(0)->Width(), 80);
        EXPECT_EQ(GridColumn(w.PreviewGrid, QStringLiteral("C1")),
                  (QStringList{QStringLiteral("碳膜电阻"), QStringLiteral("电解电容"), QStringLiteral("螺丝 M3")}));
        EXPECT_EQ(w.PreviewGrid->ValueAt(0, QStringLiteral("C8")).toString(), QStringLiteral("2013-09-03"));
        SaveShot(&w, QStringLiteral("import_2_sheet"));
        // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so
        // the signal is emitted by hand to make the wizard preview the second sheet, whose first
        // title differs.
        w.SheetBox->setCurrentIndex(1);
        Q_EMIT w.SheetBox->activated(1);
        EXPECT_EQ(w.PreviewGrid->Column(0)->Title(), QStringLiteral("姓名"));
        // Back to the goods sheet before Next, so the mapping is built from its titles.
        w.SheetBox->setCurrentIndex(0);
        Q_EMIT w.SheetBox->activated(0);
        w.NextButton->click();

        // 3: every title that equals a label is already chosen.
        ASSERT_EQ(w.Page(), TDataImportFrm::PageMapping);
        // One mapping row per target field of the goods importer; the same 15 fields become the
        // visible columns on page 4.
        ASSERT_EQ(w.MappingTable->rowCount(), 15);
        // Mapping()[i] is the sheet column chosen for target field i, or -1 for none: Name takes
        // column 0 (品名), Barcode column 5, and Brand has no matching title.
        EXPECT_EQ(w.Mapping(), w.Importer()->DefaultMapping(w.Sheet().Titles));
        EXPECT_EQ(w.Mapping()[TargetIndex(w, QStringLiteral("Name"))], 0);
        EXPECT_EQ(w.Mapping()[TargetIndex(w, QStringLiteral("Barcode"))], 5);
        EXPECT_EQ(w.Mapping()[TargetIndex(w, QStringLiteral("Brand"))], -1);
        SaveShot(&w, QStringLiteral("import_3_mapping"));
        w.NextButton->click();

        // 4: the converted rows; one is deleted after the question.
        ASSERT_EQ(w.Page(), TDataImportFrm::PageConfirm);
        // On the last page Next is hidden and OK is shown in its place.
        EXPECT_TRUE(w.OkButton()->isVisible());
        EXPECT_FALSE(w.NextButton->isVisible());
        EXPECT_EQ(w.ConfirmGrid->model()->rowCount(), 3);
        int shown = 0;
        // Counts the visible confirm columns, each expected to be 100 wide.
        for (int c = 0; c < w.ConfirmGrid->ColumnCount(); ++c)
            if (w.ConfirmGrid->Column(c)->Visible()) {
                ++shown;
                EXPECT_EQ(w.ConfirmGrid->Column(c)->Width(), 100);
            }
        EXPECT_EQ(shown, 15) << "one column per target field";
        EXPECT_EQ(w.ConfirmGrid->Column(0)->FieldName(), QStringLiteral("LookId"));
        // The memo shows only when a row has a remark; these goods have none.
        EXPECT_FALSE(w.RemarksMemo->isVisible());
        // The row is looked up by name so the test does not depend on the order of the converted
        // rows.
        const int capacitor = int(GridColumn(w.ConfirmGrid, QStringLiteral("Name")).indexOf(QStringLiteral("电解电容")));
        ASSERT_GE(capacitor, 0);
        w.ConfirmGrid->selectRow(capacitor);
        // Answers are taken in order by the deletion question: false cancels, and the row count
        // stays 3.
        prompter.Answers << false;
        w.DeleteSelectedRows();
        EXPECT_EQ(w.ConfirmGrid->model()->rowCount(), 3) << "cancelled";
        prompter.Answers << true;
        // Selected again before the confirmed deletion.
        w.ConfirmGrid->selectRow(capacitor);
        w.DeleteSelectedRows();
        EXPECT_EQ(prompter.All.last().Text, QStringLiteral("确定要删除所选中的行吗?"));
        EXPECT_EQ(GridColumn(w.ConfirmGrid, QStringLiteral("Name")), (QStringList{QStringLiteral("碳膜电阻"), QStringLiteral("螺丝 M3")}));
        // The count label follows the deletion: 3 rows minus 1 gives 2.
        EXPECT_EQ(w.CountLabel->text(), QStringLiteral("共 2 条记录"));
        SaveShot(&w, QStringLiteral("import_4_confirm"));
        // OK stores the remaining rows and closes the wizard; the success message is checked after
        // the trigger returns.
        w.OkButton()->click();
    });
    // Triggering the tool opens the wizard, the play runs inside, and the call returns once the
    // wizard is done.
    Tool(list, QStringLiteral("导入"))->trigger();
    EXPECT_EQ(driver.Runs, 1);
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n恭喜,数据导入成功.\t\t"));
    // Only the two rows left on page 4 reach the ware table.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from ware where Name in ('碳膜电阻', '螺丝 M3')")), 2);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from ware where Name='电解电容'")), 0) << "the deleted row stays out";
    // The barcode from the sheet reaches the table as the same digits.
    EXPECT_EQ(Database().Scalar(QStringLiteral("select Barcode from ware where Name='碳膜电阻'")).toString(),
              QStringLiteral("6901234567890"));
    EXPECT_EQ(list->Grid()->model()->rowCount(), before + 2) << "the list is read again";
}

// A row the database refuses takes the whole import back; the wizard stays on page 4 with its
// rows, and without that row the import goes through.
TEST_P(ImportWindow, AFailingRowRollsTheWholeImportBackAndTheWizardStays)
{
    // Makes the database refuse any employee named 坏人: PostgreSQL needs a plpgsql function and a
    // trigger calling it, the other engine a trigger with a WHEN clause that raises ABORT.
    if (IsPg()) {
        Db().Execute(QStringLiteral("create function refuse_employee() returns trigger as $$ begin "
                                    "if new.name = '坏人' then raise exception 'refused'; end if; return new; end $$ language plpgsql"));
        Db().Execute(QStringLiteral("create trigger refuse_employee before insert on employee for each row execute function refuse_employee()"));
    } else {
        Db().Execute(QStringLiteral("create trigger refuse_bad before insert on employee when new.Name='坏人' begin select raise(abort, 'refused'); end"));
    }
    // The CSV written next has six lines under its title row; two are blank, so page 4 shows four
    // rows, with 坏人 third.
    const QString path = dir.filePath(QStringLiteral("staff.csv"));
    // Blank lines (also one of commas only) are not rows.
    WriteText(path, QStringLiteral("姓名,性别,联系电话,联系地址\n张三,男,1,东门\n\n,,,\n李四,女,2,西门\n坏人,男,3,\n王五,男,4,南门\n"));
    Mall().ShowEmployeeList();
    auto* list = OpenFrm<TEmpListFrm>();
    ASSERT_NE(list, nullptr);

    // Set inside the play and checked after the trigger, so the result is reported even if a later
    // step in the play fails.
    bool stayed = false;
    TWizardDriver driver([&](TDataImportFrm& w) {
        w.FileEdit->setText(path);
        // Three GoNext calls pass file, sheet and mapping; the titles equal the labels, so the
        // default mapping is enough.
        ASSERT_TRUE(w.GoNext());
        ASSERT_TRUE(w.GoNext());
        ASSERT_TRUE(w.GoNext());
        ASSERT_EQ(w.ConfirmGrid->model()->rowCount(), 4);
        prompter.Answers << false; // no problem report about the refusal
        // OK fails at 坏人; the wizard must stay on page 4 with all four rows.
        w.OkButton()->click();
        stayed = w.isVisible() && w.Page() == TDataImportFrm::PageConfirm && w.ConfirmGrid->model()->rowCount() == 4;
        // Even 张三 and 李四, which come before the refused row, are gone after the failure.
        EXPECT_EQ(Count(QStringLiteral("select count(*) from employee")), 0) << "no row of the import remains";
        // The failed import leaves no transaction open for the next attempt.
        EXPECT_FALSE(Database().InTransaction());

        // Back to page 3 and on again: the rows are converted anew, not added twice.
        w.PriorButton->click();
        EXPECT_EQ(w.Page(), TDataImportFrm::PageMapping);
        // Going back empties the importer's rows; the next GoNext converts the sheet again, giving
        // 4 rows and not 8.
        EXPECT_EQ(w.Importer()->RowCount(), 0);
        ASSERT_TRUE(w.GoNext());
        ASSERT_EQ(w.ConfirmGrid->model()->rowCount(), 4);
        // Removes the refused row; the other three then import.
        w.ConfirmGrid->selectRow(int(GridColumn(w.ConfirmGrid, QStringLiteral("Name")).indexOf(QStringLiteral("坏人"))));
        prompter.Answers << true;
        w.DeleteSelectedRows();
        w.OkButton()->click();
    });
    Tool(list, QStringLiteral("导入"))->trigger();
    // After the trigger: three employees are stored with their addresses, and the list shows them.
    EXPECT_TRUE(stayed);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from employee")), 3);
    EXPECT_EQ(Database().Scalar(QStringLiteral("select Addr from employee where Name='李四'")).toString(), QStringLiteral("西门"));
    EXPECT_EQ(list->Grid()->model()->rowCount(), 3);
}

// Titles that do not match need the mapping; the name cannot be left out; clients whose
// district is unknown are named on page 4 and come without one.
TEST_P(ImportWindow, ClientsWithMappedColumnsAndTheRowsWithoutADistrict)
{
    // Two districts: 华东 with code '1.' (Id 1) and 杭州 with code '1.2.' (Id 2, under Id 1). Of the
    // CSV rows, one finds its district by name (杭州 gives 2), one by code ('1.' gives 1), one not
    // at all (火星), and one is empty.
    Db().Execute(QStringLiteral("insert into districts(Id, Code, Name, SlfId, PrtId) values (1, '1.', '华东', 1, 0), (2, '1.2.', '杭州', 2, 1)"));
    const QString path = dir.filePath(QStringLiteral("clients.csv"));
    // None of the titles 客户, 电话, 地区 equals a target label, so every target starts unmapped.
    WriteText(path, QStringLiteral("客户,电话,地区\n甲商行,0571-1,杭州\n乙商行,,火星\n丙商行,,1.\n丁商行,,\n"));
    Mall().ShowClientList();
    auto* list = OpenFrm<TClientListFrm>();
    ASSERT_NE(list, nullptr);

    TWizardDriver driver([&](TDataImportFrm& w) {
        w.FileEdit->setText(path);
        ASSERT_TRUE(w.GoNext());
        ASSERT_TRUE(w.GoNext());
        const int name = TargetIndex(w, QStringLiteral("Name"));
        EXPECT_EQ(w.Mapping(), QVector<int>(w.MappingTable->rowCount(), -1)) << "nothing matches";
        // Without a column for Name, GoNext refuses and warns with that field's display label.
        EXPECT_FALSE(w.GoNext()) << "the name is required";
        EXPECT_EQ(prompter.All.last().Kind, QStringLiteral("warning"));
        EXPECT_TRUE(prompter.Last().contains(w.Importer()->TargetFields()[name]->DisplayLabel)) << prompter.Last().toStdString();
        // SetMapping(target, column): 客户 goes to Name, 电话 to Tel and 地区 to DistCode.
        w.SetMapping(name, 0);
        w.SetMapping(TargetIndex(w, QStringLiteral("Tel")), 1);
        w.SetMapping(TargetIndex(w, QStringLiteral("DistCode")), 2);
        ASSERT_TRUE(w.GoNext());
        EXPECT_TRUE(w.RemarksMemo->isVisible());
        EXPECT_TRUE(w.RemarksMemo->toPlainText().contains(QStringLiteral("第 3 行 乙商行: 没有找到区域 \"火星\",导入后没有区域.")))
            << w.RemarksMemo->toPlainText().toStdString();
        EXPECT_TRUE(w.RemarksMemo->toPlainText().contains(QStringLiteral("第 5 行 丁商行: 没有填写区域,导入后没有区域.")));
        EXPECT_FALSE(w.RemarksMemo->toPlainText().contains(QStringLiteral("甲商行")));
        EXPECT_FALSE(w.RemarksMemo->toPlainText().contains(QStringLiteral("丙商行")));
        SaveShot(&w, QStringLiteral("import_4_client_remarks"));

        // Back to the mapping: the choices stay.
        w.PriorButton->click();
        // Returning to page 3 keeps the chosen columns rather than the all -1 default.
        EXPECT_EQ(w.Mapping()[name], 0);
        ASSERT_TRUE(w.GoNext());
        w.OkButton()->click();
    });
    Tool(list, QStringLiteral("导入"))->trigger();
    EXPECT_EQ(driver.Runs, 1);
    // Expected DistrictId per client, with 0 standing for none through coalesce.
    const struct {
        const char* name;
        int district;
    } expected[] = {{"甲商行", 2}, {"乙商行", 0}, {"丙商行", 1}, {"丁商行", 0}};
    for (const auto& e : expected)
        EXPECT_EQ(Database()
                      .Scalar(QStringLiteral("select coalesce(DistrictId, 0) from client where Name=:N"),
                              {{QStringLiteral("N"), QString::fromUtf8(e.name)}})
                      .toInt(),
                  e.district)
            << e.name;
    EXPECT_EQ(list->Grid()->model()->rowCount(), 4);
}

// Broken and foreign files are refused on page 1 with a message that names the file.
TEST_P(ImportWindow, BrokenFilesStayOnTheFirstPage)
{
    // An .xlsx name over text that is no workbook.
    const QString picture = dir.filePath(QStringLiteral("photo.xlsx"));
    WriteText(picture, QStringLiteral("\x89PNG not a workbook"));
    Mall().ShowSupplierList();
    auto* list = OpenFrm<TPartnerListFrm>();
    ASSERT_NE(list, nullptr);
    TWizardDriver driver([&](TDataImportFrm& w) {
        // A cut-off .xls from the fixtures and the fake .xlsx; each must stay on page 1 with one
        // warning naming the file.
        for (const QString& path : {Fixture(QStringLiteral("cut.xls")), picture}) {
            SCOPED_TRACE(path.toStdString());
            // Cleared per file so All holds only that file's warning.
            prompter.ClearShown();
            w.FileEdit->setText(path);
            EXPECT_FALSE(w.GoNext());
            EXPECT_EQ(w.Page(), TDataImportFrm::PageFile);
            ASSERT_EQ(prompter.All.size(), 1);
            EXPECT_EQ(prompter.All[0].Kind, QStringLiteral("warning"));
            EXPECT_TRUE(prompter.All[0].Text.contains(QFileInfo(path).fileName())) << prompter.All[0].Text.toStdString();
        }
        // All[0] is now the second file's warning, so the 无法识别 wording is checked for the fake
        // .xlsx only.
        EXPECT_TRUE(prompter.All[0].Text.contains(QStringLiteral("无法识别"))) << prompter.All[0].Text.toStdString();
        // Cancel closes the wizard, and no supplier is stored.
        w.CancelButton()->click();
    });
    Tool(list, QStringLiteral("导入"))->trigger();
    EXPECT_EQ(driver.Runs, 1);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from supplier")), 0);
}

// "导入" needs the list's right: without it the refusal shows and no wizard opens; each of the
// four windows imports its own kind of data.
TEST_P(ImportWindow, ImportNeedsTheListsRight)
{
    // Per window: how to open it, the right number its refusal names, and the importer kind the
    // wizard must get.
    const struct {
        const char* what;
        std::function<void()> open;
        int right;
        TImportKind kind;
    } cases[] = {
        {"goods", [] { Mall().ShowWareList(); }, 14, TImportKind::Ware},
        {"suppliers", [] { Mall().ShowSupplierList(); }, 10, TImportKind::Supplier},
        {"clients", [] { Mall().ShowClientList(); }, 9, TImportKind::Client},
        {"employees", [] { Mall().ShowEmployeeList(); }, 11, TImportKind::Employee},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        auto* f = OpenFrm<TInfoListFrm>();
        ASSERT_NE(f, nullptr);
        QStringList tools;
        // Tool texts without separators; 导入 must sit right after 删除, and 导出 right after 导入.
        for (QAction* a : f->ToolBar()->actions())
            if (!a->isSeparator())
                tools << a->text();
        EXPECT_EQ(tools.indexOf(QStringLiteral("导入")), tools.indexOf(QStringLiteral("删除")) + 1) << tools.join(u' ').toStdString();
        EXPECT_EQ(tools.indexOf(QStringLiteral("导出")), tools.indexOf(QStringLiteral("导入")) + 1);

        // Value-initialised, then set by the play to the kind the wizard's importer reports.
        TImportKind seen{};
        TWizardDriver driver([&](TDataImportFrm& w) {
            seen = w.Importer()->Kind();
            w.CancelButton()->click();
        });
        {
            // An operator holding only rights 1 and 2, which lacks each case's right: the trigger
            // shows the refusal with that right's number, and the play never runs.
            TOperatorScope clerk(QStringLiteral("clerk"), QStringLiteral(",1,2,"));
            prompter.ClearShown();
            Tool(f, QStringLiteral("导入"))->trigger();
            EXPECT_EQ(driver.Runs, 0);
            EXPECT_EQ(prompter.Last(), QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(%1).").arg(c.right));
        }
        // After the scope ends the import opens, and the play cancels it at once.
        Tool(f, QStringLiteral("导入"))->trigger();
        EXPECT_EQ(driver.Runs, 1);
        EXPECT_EQ(seen, c.kind);
        // Deleted so no window of this case remains when the next case opens its list.
        delete f;
    }
}

// Runs each test of the fixture on each database engine; IsPg() tells which one a run uses.
INSTANTIATE_DB_TEST(ImportWindow);
