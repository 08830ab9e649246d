// The employee window: what it shows, the field search (literal, remembered per window kind),
// the editor behind 添加, and 导出 opening the grid's export, on both engines.
#include "MasterWindowFixture.h"
#include "Shots.h"

#include "core/Mall.h"
#include "masterdata/DictEditors.h"
#include "masterdata/EmpListFrm.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

// Sorted, so the comparisons do not depend on the order of the grid's rows.
QStringList GridNames(TInfoListFrm* f)
{
    QStringList names = GridColumn(f->Grid(), QStringLiteral("Name"));
    names.sort();
    return names;
}

// The quote, % and _ values check that search text is matched literally. For example, "A_B"
// matches only O'Brien's "A_B 大厦", while 王五's "杭州市AXB大厦" would also match if _ acted as a
// wildcard. 王五's empty Tel gives a blank value to search past.
class EmpListWindow : public MasterWindowTest {
protected:
    void SetUp() override
    {
        MasterWindowTest::SetUp();
        const struct {
            int id;
            const char* name;
            const char* sex;
            const char* tel;
            const char* addr;
        } rows[] = {
            {1, "张三", "男", "0571-8888", "杭州市西湖路1号"},
            {2, "李四", "女", "13900001111", "上海市南京路"},
            {3, "O'Brien", "男", "100%", "A_B 大厦"},
            {4, "王五", "女", "", "杭州市AXB大厦"},
        };
        // Values go in through named parameters, so O'Brien's quote is stored as it is.
        for (const auto& r : rows)
            Db().Execute(QStringLiteral("insert into employee(Id, Name, Sex, Tel, Addr) values (:Id, :Name, :Sex, :Tel, :Addr)"),
                         {{QStringLiteral("Id"), r.id},
                          {QStringLiteral("Name"), QString::fromUtf8(r.name)},
                          {QStringLiteral("Sex"), QString::fromUtf8(r.sex)},
                          {QStringLiteral("Tel"), QString::fromUtf8(r.tel)},
                          {QStringLiteral("Addr"), QString::fromUtf8(r.addr)}});
    }
};

} // namespace

TEST_P(EmpListWindow, OpensWithItsGridToolsAndSearchFields)
{
    // The window is opened the way the program opens it, and then found as the visible top-level
    // TEmpListFrm.
    Mall().ShowEmployeeList();
    TEmpListFrm* f = OpenFrm<TEmpListFrm>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("员工"));
    EXPECT_EQ(f->objectName(), QStringLiteral("EmpListFrm"));
    EXPECT_EQ(f->Grid()->LayoutId(), 99);
    EXPECT_EQ(f->size(), QSize(760, 560));
    EXPECT_EQ(f->Grid()->model()->rowCount(), 4);
    QStringList tools;
    // Separators are skipped. The checks below only require each listed tool to be present, so
    // extra tools do not fail the test.
    for (QAction* a : f->ToolBar()->actions())
        if (!a->isSeparator())
            tools << a->text();
    for (const char* t : {"添加", "修改", "删除", "导入", "导出", "排序", "打印", "设置"})
        EXPECT_TRUE(tools.contains(QString::fromUtf8(t))) << t;
    ASSERT_NE(f->SearchFieldBox(), nullptr);
    QStringList fields;
    for (int i = 0; i < f->SearchFieldBox()->count(); ++i)
        fields << f->SearchFieldBox()->itemText(i);
    EXPECT_EQ(fields, (QStringList{QStringLiteral("姓名"), QStringLiteral("联系电话"), QStringLiteral("联系地址"), QStringLiteral("性别")}));
    // The address field with 杭州 is set up only for the screenshot. The search is cleared
    // afterwards.
    ChooseField(f, QStringLiteral("联系地址"));
    f->SearchEdit()->setText(QStringLiteral("杭州"));
    SaveShot(f, QStringLiteral("emp_list"));
    f->SearchEdit()->clear();
}

// The text is looked for literally in the chosen field: a quote, % or _ neither breaks nor widens
// the search; before any field is chosen typing does nothing; the choice holds for the next
// employee window but not for other kinds of window.
TEST_P(EmpListWindow, SearchInTheChosenFieldLiterally)
{
    Mall().ShowEmployeeList();
    TEmpListFrm* f = OpenFrm<TEmpListFrm>();
    ASSERT_NE(f, nullptr);
    f->SearchFieldBox()->setCurrentIndex(-1); // an earlier test may have chosen one
    // With no field chosen the text filters nothing, so all four rows stay and the status line
    // reports the full table.
    f->SearchEdit()->setText(QStringLiteral("张"));
    EXPECT_EQ(f->Grid()->model()->rowCount(), 4);
    EXPECT_EQ(f->StatusLabel()->text(), QStringLiteral("当前表格记录完全显示."));
    f->SearchEdit()->clear();

    // The 姓名 case "o'b" expects O'Brien, so matching ignores case. An empty text under 性别 shows
    // all four employees.
    const struct {
        const char* field;
        const char* text;
        QStringList names;
    } cases[] = {
        {"姓名", "张", {QStringLiteral("张三")}},
        {"姓名", "'", {QStringLiteral("O'Brien")}},
        {"姓名", "o'b", {QStringLiteral("O'Brien")}},
        {"联系电话", "%", {QStringLiteral("O'Brien")}},
        {"联系电话", "0571", {QStringLiteral("张三")}},
        {"联系地址", "A_B", {QStringLiteral("O'Brien")}},
        {"联系地址", "_", {QStringLiteral("O'Brien")}},
        {"联系地址", "杭州", {QStringLiteral("张三"), QStringLiteral("王五")}},
        {"性别", "女", {QStringLiteral("李四"), QStringLiteral("王五")}},
        {"性别", "", {QStringLiteral("O'Brien"), QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        ChooseField(f, QString::fromUtf8(c.field));
        f->SearchEdit()->setText(QString::fromUtf8(c.text));
        QStringList expected = c.names;
        expected.sort();
        EXPECT_EQ(GridNames(f), expected);
        // The count label follows the filtered rows, not the whole table.
        EXPECT_EQ(f->CountLabel()->text(), QStringLiteral("共 %1 条记录").arg(expected.size()));
    }
    // A new field applies to the text already typed.
    ChooseField(f, QStringLiteral("联系地址"));
    // 大厦 appears in the addresses of O'Brien and 王五 only.
    f->SearchEdit()->setText(QStringLiteral("大厦"));
    EXPECT_EQ(GridNames(f), (QStringList{QStringLiteral("O'Brien"), QStringLiteral("王五")}));
    // Changing the field searches the same 大厦 again, now in the names, where nothing matches.
    ChooseField(f, QStringLiteral("姓名"));
    EXPECT_TRUE(GridNames(f).isEmpty());
    EXPECT_EQ(f->StatusLabel()->text(), QStringLiteral("当前表格过滤的关键字是: 大厦."));

    // The chosen field is set before the window is deleted, so the next employee window starts
    // with 性别 but with empty text and every row.
    ChooseField(f, QStringLiteral("性别"));
    delete f;
    Mall().ShowEmployeeList();
    TEmpListFrm* again = OpenFrm<TEmpListFrm>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->SearchFieldBox()->currentText(), QStringLiteral("性别"));
    EXPECT_TRUE(again->SearchEdit()->text().isEmpty());
    EXPECT_EQ(again->Grid()->model()->rowCount(), 4);
}

// 添加 runs the employee editor and the new row shows; 导出 opens the grid's export dialog.
TEST_P(EmpListWindow, AddThroughTheEditorAndExport)
{
    Mall().ShowEmployeeList();
    TEmpListFrm* f = OpenFrm<TEmpListFrm>();
    ASSERT_NE(f, nullptr);
    {
        // DictEditorRunner hands over TADlgFrm, so the driver casts it to the employee editor for
        // the play. The fields are set with setText, not typed.
        TDialogDriver<TEmployeeEditorFrm, TADlgFrm> driver(DictEditorRunner(), [](TEmployeeEditorFrm& e) {
            e.NameEdit->setText(QStringLiteral("赵六"));
            e.SexBox->setCurrentIndex(e.SexBox->findText(QStringLiteral("女")));
            e.AddrEdit->setText(QStringLiteral("宁波"));
            e.OkButton()->click();
        });
        Tool(f, QStringLiteral("添加"))->trigger();
        EXPECT_EQ(driver.Runs, 1);
    }
    // The stored Sex shows that the picked combo item was saved.
    EXPECT_EQ(Db().Scalar(QStringLiteral("select Sex from employee where Name='赵六'")).toString(), QStringLiteral("女"));
    EXPECT_EQ(f->Grid()->model()->rowCount(), 5);
    EXPECT_EQ(f->CountLabel()->text(), QStringLiteral("共 5 条记录"));

    QString opened;
    // The zero-delay timer runs once the export dialog's modal loop is spinning. It records the
    // dialog's class and closes it so that trigger() can return. If no modal dialog appears,
    // opened stays empty and the check fails.
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    Tool(f, QStringLiteral("导出"))->trigger();
    EXPECT_EQ(opened, QStringLiteral("TGridExportFrm"));
}

// Runs each employee-window test once for each engine.
INSTANTIATE_DB_TEST(EmpListWindow);
