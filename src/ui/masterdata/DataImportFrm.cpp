/*
 * Drives a four-page import wizard over a TImporter. The file page opens a workbook, and the sheet
 * page reads one sheet into a preview set of string fields. The mapping page pairs each target
 * field with a source column, and the confirm page shows the converted rows, which the operator
 * may delete before 确定 imports them. GoNext does the current page's work and moves on only when it
 * succeeds; GoBack just steps back, except that leaving the confirm page drops the converted rows.
 * m_mappedFile and m_mappedSheet keep the mapping when the operator goes back and forth over the
 * same sheet. The file chooser and the modal run sit behind static seams that tests replace.
 */
#include "DataImportFrm.h"

#include "core/ErrorDisplay.h"
#include "core/QdControls.h"
#include "data/DataSet.h"
#include "data/Prompter.h"
#include "reports/QdDBGrid.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kPreviewColumnWidth = 80;
constexpr int kConfirmColumnWidth = 100;

// The wait cursor while a page works through the rows.
class TWaitCursor {
public:
    // The cursor is restored in the destructor, so it comes back even when Sheet or Convert throws
    // out of the block that holds it.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

QLabel* Heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    // Headings are the dialog font in bold and one point larger.
    f.setPointSizeF(f.pointSizeF() + 1);
    label->setFont(f);
    return label;
}

// The box layout that holds a widget (the dialog's row of buttons).
QBoxLayout* LayoutHolding(QLayout* layout, QWidget* w)
{
    // Searches depth first for the layout that directly holds w. If that holder is not a box
    // layout, the cast gives null and the search stops there; with no holder at all it returns
    // null.
    if (!layout)
        return nullptr;
    if (layout->indexOf(w) >= 0)
        return qobject_cast<QBoxLayout*>(layout);
    for (int i = 0; i < layout->count(); ++i)
        if (QBoxLayout* found = LayoutHolding(layout->itemAt(i)->layout(), w))
            return found;
    return nullptr;
}

} // namespace

std::function<QString(QWidget*, const QString&)>& ImportFileAsker()
{
    // The chooser starts in the example directory when the file box is empty, otherwise in the
    // folder of the file already named. A cancelled dialog returns an empty string.
    static std::function<QString(QWidget*, const QString&)> asker = [](QWidget* parent, const QString& current) {
        const QString dir = current.isEmpty() ? TImporter::ExampleDirectory() : QFileInfo(current).absolutePath();
        return QFileDialog::getOpenFileName(parent, QStringLiteral("选择源文件"), dir, TWorkbook::FileFilter());
    };
    return asker;
}

std::function<bool(TDataImportFrm&)>& DataImportRunner()
{
    // The default run is the modal Execute; tests may store a driver that returns true or false
    // instead.
    static std::function<bool(TDataImportFrm&)> runner = [](TDataImportFrm& wizard) { return wizard.Execute(); };
    return runner;
}

bool RunDataImport(TImportKind kind, QWidget* owner)
{
    // The importer lives on this frame and the wizard keeps only a pointer to it, so both end when
    // this function returns.
    TImporter importer(kind);
    TDataImportFrm wizard(&importer, owner);
    return DataImportRunner()(wizard);
}

TDataImportFrm::TDataImportFrm(TImporter* importer, QWidget* parent)
    : TADlgFrm(QStringLiteral("DataImportFrm"), parent), m_importer(importer), m_preview(new TDataSet(this))
{
    setWindowTitle(QStringLiteral("导入"));
    m_pages = new QStackedWidget(this);
    // The preview and the mapping need room whatever the pages' own hints say.
    m_pages->setMinimumSize(600, 360);
    Body()->addWidget(m_pages, 1);

    // ---- 1: the file
    {
        auto* page = new QWidget(m_pages);
        auto* box = new QVBoxLayout(page);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(10);
        box->addWidget(Heading(QStringLiteral("请选择将要导入的 Excel 文件"), page));
        auto* fileRow = new QHBoxLayout;
        fileRow->setSpacing(2);
        FileEdit = new TqdEdit(page);
        FileEdit->setObjectName(QStringLiteral("FileEdit"));
        FileEdit->TabOnEnter = false;
        FileEdit->setProperty("qdOwnEnter", true); // Enter in the file name goes on to page 2
        BrowseButton = new QPushButton(QStringLiteral("..."), page);
        BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
        BrowseButton->setFixedWidth(28);
        BrowseButton->setAutoDefault(false);
        fileRow->addWidget(FileEdit, 1);
        fileRow->addWidget(BrowseButton);
        box->addLayout(fileRow);
        auto* formats = new QLabel(QStringLiteral("可以导入 Excel 工作簿(*.xls, *.xlsx)和 CSV 文件(*.csv). 第一行是各列的标题."), page);
        formats->setWordWrap(true);
        box->addWidget(formats);
        box->addSpacing(16);
        box->addWidget(new QLabel(QStringLiteral("您可以参照此 Excel 模版来制作源文件"), page));
        auto* exampleRow = new QHBoxLayout;
        // The example path is shown with native separators and can be selected for copying; 打开
        // opens the file itself.
        ExampleLabel = new QLabel(QDir::toNativeSeparators(m_importer->ExamplePath()), page);
        ExampleLabel->setObjectName(QStringLiteral("ExampleLabel"));
        ExampleLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        ExampleLabel->setWordWrap(true);
        OpenExampleButton = new QPushButton(QStringLiteral("打开"), page);
        OpenExampleButton->setObjectName(QStringLiteral("OpenExampleButton"));
        OpenExampleButton->setAutoDefault(false);
        exampleRow->addWidget(ExampleLabel, 1);
        exampleRow->addWidget(OpenExampleButton, 0, Qt::AlignTop);
        box->addLayout(exampleRow);
        box->addStretch(1);
        m_pages->addWidget(page);
        connect(BrowseButton, &QPushButton::clicked, this, &TDataImportFrm::BrowseFile);
        connect(FileEdit, &QLineEdit::returnPressed, this, [this] { GoNext(); });
        connect(OpenExampleButton, &QPushButton::clicked, this, &TDataImportFrm::OpenExample);
    }

    // ---- 2: the worksheet
    {
        auto* page = new QWidget(m_pages);
        auto* box = new QVBoxLayout(page);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(8);
        auto* sheetRow = new QHBoxLayout;
        sheetRow->addWidget(Heading(QStringLiteral("请选择一个表名："), page));
        SheetBox = new TqdComboBox(page);
        SheetBox->setObjectName(QStringLiteral("SheetBox"));
        SheetBox->setMinimumWidth(180);
        sheetRow->addWidget(SheetBox);
        sheetRow->addStretch(1);
        box->addLayout(sheetRow);
        PreviewGrid = new TqdDBGrid(page);
        PreviewGrid->setObjectName(QStringLiteral("PreviewGrid"));
        box->addWidget(PreviewGrid, 1);
        box->addWidget(new QLabel(QStringLiteral("提示：以上是将要导入的数据，请检查是否有误。"), page));
        m_pages->addWidget(page);
        // activated fires only on the operator's choice. LeaveFilePage calls SelectSheet(0) itself
        // after filling the box, so the first sheet is read without this signal.
        connect(SheetBox, &QComboBox::activated, this, [this](int index) { SelectSheet(index); });
    }

    // ---- 3: the mapping
    {
        auto* page = new QWidget(m_pages);
        auto* box = new QVBoxLayout(page);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(8);
        box->addWidget(Heading(QStringLiteral("指定对应关系"), page));
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        MappingTable = new QTableWidget(0, 2, page);
        MappingTable->setObjectName(QStringLiteral("MappingTable"));
        MappingTable->setHorizontalHeaderLabels({QStringLiteral("目标字段"), QStringLiteral("源字段")});
        MappingTable->verticalHeader()->hide();
        MappingTable->setSelectionMode(QAbstractItemView::NoSelection);
        MappingTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
        MappingTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
        MappingTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
        MappingTable->setColumnWidth(0, 130);
        MappingTable->setMinimumWidth(330);
        row->addWidget(MappingTable, 3);
        auto* notes = new QLabel(QStringLiteral("目标字段: 是指本系统中该资料的项目名称(中文)\n\n"
                                                "源字段: 是指源文件中各列的标题名称\n\n"
                                                "请从源字段列表中选择相应的项目来匹配目标字段,"
                                                "但是有些目标字段是必须的(标有 *)\n\n"
                                                "若没有对应的源字段,则将该源字段设为空白即可"),
                                 page);
        notes->setWordWrap(true);
        notes->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        row->addWidget(notes, 2);
        box->addLayout(row, 1);
        m_pages->addWidget(page);
    }

    // ---- 4: the rows to import
    {
        auto* page = new QWidget(m_pages);
        auto* box = new QVBoxLayout(page);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(8);
        auto* headRow = new QHBoxLayout;
        headRow->addWidget(Heading(QStringLiteral("确认导入以下数据:"), page));
        headRow->addStretch(1);
        CountLabel = new QLabel(page);
        CountLabel->setObjectName(QStringLiteral("CountLabel"));
        headRow->addWidget(CountLabel);
        box->addLayout(headRow);
        ConfirmGrid = new TqdDBGrid(page);
        ConfirmGrid->setObjectName(QStringLiteral("ConfirmGrid"));
        ConfirmGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
        ConfirmGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
        box->addWidget(ConfirmGrid, 1);
        RemarksMemo = new QPlainTextEdit(page);
        RemarksMemo->setObjectName(QStringLiteral("RemarksMemo"));
        RemarksMemo->setReadOnly(true);
        RemarksMemo->setMaximumHeight(90);
        box->addWidget(RemarksMemo);
        box->addWidget(new QLabel(QStringLiteral("提示：在表格中点右键可以删除选中的行,它们不会被导入."), page));
        m_pages->addWidget(page);
        // The menu item removes the selected rows from the converted set, so they are not
        // imported.
        ConfirmGrid->AddMenuItemTop(QStringLiteral("删除"), [this] { DeleteSelectedRows(); });
    }

    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setTextVisible(false);
    Progress->setMaximumHeight(12);
    Body()->addWidget(Progress);

    // 上一步 and 下一步 before 确定(&O).
    PriorButton = new QPushButton(QStringLiteral("上一步(&P)"), this);
    PriorButton->setObjectName(QStringLiteral("PriorButton"));
    NextButton = new QPushButton(QStringLiteral("下一步(&N)"), this);
    NextButton->setObjectName(QStringLiteral("NextButton"));
    PriorButton->setAutoDefault(false);
    NextButton->setAutoDefault(false);
    // Both inserts use the index of 确定, so Next goes in first and Prior in front of it, giving the
    // order Prior, Next, OK.
    if (QBoxLayout* buttons = LayoutHolding(layout(), OkButton())) {
        const int at = buttons->indexOf(OkButton());
        buttons->insertWidget(at, NextButton);
        buttons->insertWidget(at, PriorButton);
    }
    connect(PriorButton, &QPushButton::clicked, this, &TDataImportFrm::GoBack);
    connect(NextButton, &QPushButton::clicked, this, [this] { GoNext(); });

    // The target set shows exactly its target fields on page 4 (some are hidden in the lists).
    for (TField* f : m_importer->TargetFields())
        f->Visible = true;

    // The window opens at its own size hint, which is at least 720 by 520.
    resize(sizeHint());
    ShowPage(PageFile);
}

TDataImportFrm::~TDataImportFrm()
{
    // The grids (children, deleted after this body) must not outlive the sets they show.
    PreviewGrid->SetDataSet(nullptr);
    ConfirmGrid->SetDataSet(nullptr);
}

int TDataImportFrm::Page() const { return m_pages->currentIndex(); }

// Room for a preview of several columns and a screenful of rows.
QSize TDataImportFrm::sizeHint() const { return QSize(720, 520).expandedTo(TADlgFrm::sizeHint()); }

void TDataImportFrm::ShowPage(int page)
{
    m_pages->setCurrentIndex(page);
    // Prior is disabled only on the file page. Next is hidden and 确定 shown only on the confirm
    // page, and the progress bar appears from the mapping page on, where conversion and import
    // report into it.
    PriorButton->setEnabled(page > PageFile);
    NextButton->setVisible(page != PageConfirm);
    OkButton()->setVisible(page == PageConfirm);
    Progress->setVisible(page >= PageMapping);
    switch (page) {
    case PageFile:
        FileEdit->setFocus();
        break;
    case PageSheet:
        SheetBox->setFocus();
        break;
    case PageMapping:
        MappingTable->setFocus();
        break;
    default:
        ConfirmGrid->setFocus();
        break;
    }
}

void TDataImportFrm::BrowseFile()
{
    // The trimmed file text picks the chooser's starting folder; an empty result from a cancel
    // keeps what was typed.
    const QString chosen = ImportFileAsker()(this, FileEdit->text().trimmed());
    if (!chosen.isEmpty())
        FileEdit->setText(QDir::toNativeSeparators(chosen));
}

void TDataImportFrm::OpenExample()
{
    const QString path = m_importer->ExamplePath();
    // A missing example file is reported as a warning. A file that exists but has no program to
    // open it gets only an information message.
    if (!QFileInfo(path).isFile()) {
        Prompter().Warning(QStringLiteral("\r\n源文件%1不存在,请检查.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    if (!GridOpenFile(path))
        Prompter().Info(QStringLiteral("\r\n不能打开 %1, 没有找到可以打开它的程序.\t").arg(QDir::toNativeSeparators(path)));
}

bool TDataImportFrm::GoNext()
{
    bool moved = false;
    // Errors thrown by a page's work are shown by RunGuarded and leave moved false, so the wizard
    // stays on its page.
    RunGuarded([this, &moved] {
        switch (Page()) {
        case PageFile:
            moved = LeaveFilePage();
            break;
        case PageSheet:
            // The sheet page refuses to go on if the sheet could not be read or has no title row,
            // and sends focus back to the sheet box.
            if (!m_sheetRead || m_sheet.Titles.isEmpty()) {
                Prompter().Warning(QStringLiteral("\r\n工作表 %1 中没有可以导入的数据,请选择另一个工作表.\t").arg(SheetBox->currentText()));
                SheetBox->setFocus();
                return;
            }
            FillMapping();
            ShowPage(PageMapping);
            moved = true;
            break;
        case PageMapping:
            moved = LeaveMappingPage();
            break;
        default:
            break;
        }
    });
    return moved;
}

bool TDataImportFrm::LeaveFilePage()
{
    const QString path = QDir::fromNativeSeparators(FileEdit->text().trimmed());
    // Open shows "源文件...不存在" or why the file cannot be read.
    if (!m_book.Open(path)) {
        FileEdit->setFocus();
        FileEdit->selectAll();
        return false;
    }
    SheetBox->clear();
    SheetBox->addItems(m_book.SheetNames());
    SheetBox->setCurrentIndex(0);
    // A different file resets the remembered sheet, so FillMapping rebuilds the mapping even when
    // the sheet index is the same. Reopening the same file keeps the mapping.
    if (path != m_mappedFile)
        m_mappedSheet = -1;
    m_mappedFile = path;
    ShowPage(PageSheet);
    // The page moves to the sheet page even if reading sheet 0 fails; the warning is shown then,
    // and going on from that page is refused later.
    SelectSheet(0);
    return true;
}

void TDataImportFrm::SelectSheet(int index)
{
    // The grid is unbound before the preview is closed and cleared, so it never shows a set that
    // is being rebuilt.
    PreviewGrid->SetDataSet(nullptr);
    m_preview->Close();
    m_preview->ClearFields();
    // The sheet is reset first, so a failed read leaves it empty with m_sheetRead false, and the
    // sheet page refuses to go on.
    m_sheet = TSheet();
    m_sheetRead = false;
    try {
        TWaitCursor wait;
        m_sheet = m_book.Sheet(index);
        m_sheetRead = true;
    } catch (const EqdError& e) {
        Prompter().Warning(QStringLiteral("\r\n不能读取工作表 %1:\r\n%2\t").arg(SheetBox->itemText(index), e.Message()));
        return;
    }
    // Field names of their own: titles may repeat or be anything.
    for (int c = 0; c < m_sheet.ColumnCount(); ++c)
        m_preview->AddField(TFieldKind::String, QStringLiteral("C%1").arg(c + 1), 255, true, m_sheet.Titles[c]);
    std::vector<QVector<QVariant>> rows;
    rows.reserve(size_t(m_sheet.Rows.size()));
    for (const QVector<QVariant>& cells : m_sheet.Rows) {
        QVector<QVariant> row(m_sheet.ColumnCount());
        // A short row leaves its missing cells null, a long row is cut to the title count, and
        // null cells stay null rather than becoming empty text.
        for (int c = 0; c < row.size() && c < cells.size(); ++c)
            if (!cells[c].isNull())
                row[c] = CellText(cells[c]);
        rows.push_back(std::move(row));
    }
    m_preview->Load(std::move(rows));
    PreviewGrid->SetDataSet(m_preview);
    for (int c = 0; c < PreviewGrid->ColumnCount(); ++c)
        PreviewGrid->Column(c)->SetWidth(kPreviewColumnWidth);
}

void TDataImportFrm::FillMapping()
{
    const int sheetIndex = SheetBox->currentIndex();
    if (sheetIndex == m_mappedSheet && MappingTable->rowCount() > 0)
        return; // back from page 3 and on again: the operator's choices stay
    // A new sheet index, or an empty table, rebuilds every row from the importer's default mapping
    // for these titles.
    m_mappedSheet = sheetIndex;
    const QList<TField*> fields = m_importer->TargetFields();
    const QVector<int> preset = m_importer->DefaultMapping(m_sheet.Titles);
    MappingTable->clearContents();
    MappingTable->setRowCount(int(fields.size()));
    for (int i = 0; i < fields.size(); ++i) {
        // Only the target field named Name is required; its caption gets " *" and is drawn in red.
        const bool required = fields[i]->FieldName() == u"Name";
        auto* item = new QTableWidgetItem(fields[i]->DisplayLabel + (required ? QStringLiteral(" *") : QString()));
        item->setData(Qt::UserRole, fields[i]->FieldName());
        if (required)
            item->setForeground(Qt::red);
        MappingTable->setItem(i, 0, item);
        auto* box = new TqdComboBox(MappingTable);
        box->setObjectName(QStringLiteral("Source_%1").arg(fields[i]->FieldName()));
        // The blank first item carries -1 and item c+1 carries source column c, so the combo index
        // is always the column plus one.
        box->addItem(QString(), -1);
        for (int c = 0; c < m_sheet.ColumnCount(); ++c)
            box->addItem(m_sheet.Titles[c], c);
        // A preset of -1, or a missing entry, picks the blank item; a preset of 2 picks index 3,
        // the third title.
        box->setCurrentIndex(preset.value(i, -1) + 1);
        MappingTable->setCellWidget(i, 1, box);
    }
}

QVector<int> TDataImportFrm::Mapping() const
{
    QVector<int> mapping;
    for (int i = 0; i < MappingTable->rowCount(); ++i) {
        const auto* box = qobject_cast<QComboBox*>(MappingTable->cellWidget(i, 1));
        // A blank choice, or a row without a combo, maps to -1; otherwise the chosen item's column
        // number is used.
        mapping << (box && box->currentIndex() > 0 ? box->currentData().toInt() : -1);
    }
    return mapping;
}

void TDataImportFrm::SetMapping(int targetIndex, int column)
{
    if (auto* box = qobject_cast<QComboBox*>(MappingTable->cellWidget(targetIndex, 1)))
        box->setCurrentIndex(column < 0 ? 0 : box->findData(column));
}

bool TDataImportFrm::LeaveMappingPage()
{
    const QVector<int> mapping = Mapping();
    const QList<TField*> fields = m_importer->TargetFields();
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i]->FieldName() == u"Name" && mapping.value(i, -1) < 0) {
            Prompter().Warning(QStringLiteral("\r\n目标字段“%1”是必须的,请为它选择源字段.\t").arg(fields[i]->DisplayLabel));
            MappingTable->setCurrentCell(i, 1);
            if (QWidget* box = MappingTable->cellWidget(i, 1))
                box->setFocus();
            return false;
        }
    // Converting again (after 上一步) starts from no rows.
    ConfirmGrid->SetDataSet(nullptr);
    m_importer->ClearRows();
    try {
        TWaitCursor wait;
        // Conversion reports into the same progress bar that the import uses later.
        m_importer->Convert(m_sheet, mapping, [this](int count, int position) { ShowProgress(count, position); });
    } catch (const EqdError& e) {
        // The cell that could not be read is named; the operator mends the file or the mapping.
        m_importer->ClearRows();
        Progress->reset();
        Prompter().Warning(QStringLiteral("\r\n%1\t").arg(e.Message()));
        return false;
    }
    // The rows are shown before the page changes, so the confirm page opens already filled.
    ShowRows();
    ShowPage(PageConfirm);
    return true;
}

void TDataImportFrm::ShowRows()
{
    ConfirmGrid->SetDataSet(m_importer->Target()->DataSet());
    // The columns are arranged only the first time rows are shown in this window.
    if (!m_confirmColumnsSet) {
        // One column per target field, 100 wide, in the mapping's order.
        m_confirmColumnsSet = true;
        const QList<TField*> fields = m_importer->TargetFields();
        for (int c = 0; c < ConfirmGrid->ColumnCount(); ++c) {
            TqdColumn* column = ConfirmGrid->Column(c);
            bool target = false;
            for (const TField* f : fields)
                target = target || f->FieldName().compare(column->FieldName(), Qt::CaseInsensitive) == 0;
            column->SetVisible(target);
        }
        for (int i = 0; i < fields.size(); ++i)
            if (TqdColumn* column = ConfirmGrid->FindColumn(fields[i]->FieldName())) {
                column->SetWidth(kConfirmColumnWidth);
                // Target field i goes to grid position i, so the third field in the mapping
                // becomes column 2.
                column->SetIndex(i);
            }
    }
    CountLabel->setText(QStringLiteral("共 %1 条记录").arg(m_importer->RowCount()));
    const QStringList remarks = m_importer->Remarks();
    // The remarks are listed one per line under a "请注意:" heading. With no remarks the memo is
    // emptied and hidden.
    RemarksMemo->setPlainText(remarks.isEmpty() ? QString() : QStringLiteral("请注意:\n") + remarks.join(u'\n'));
    RemarksMemo->setVisible(!remarks.isEmpty());
}

void TDataImportFrm::ShowProgress(int count, int position)
{
    // A count of zero still gives the bar a range of 1.
    Progress->setMaximum(std::max(count, 1));
    Progress->setValue(position);
}

void TDataImportFrm::DeleteSelectedRows()
{
    RunGuarded([this] {
        // The count is refreshed only when DeleteRows reports that it removed something.
        if (m_importer->DeleteRows(ConfirmGrid->SelectedRows())) {
            ConfirmGrid->clearSelection();
            CountLabel->setText(QStringLiteral("共 %1 条记录").arg(m_importer->RowCount()));
        }
    });
}

void TDataImportFrm::GoBack()
{
    switch (Page()) {
    case PageSheet:
        ShowPage(PageFile);
        break;
    case PageMapping:
        ShowPage(PageSheet);
        break;
    case PageConfirm:
        // Leaving the confirm page drops the converted rows and resets the bar, so going forward
        // again converts from scratch.
        ConfirmGrid->SetDataSet(nullptr);
        m_importer->ClearRows();
        Progress->reset();
        ShowPage(PageMapping);
        break;
    default:
        break;
    }
}

bool TDataImportFrm::OnOk()
{
    // Outside the confirm page 确定 does nothing and the window stays open.
    if (Page() != PageConfirm)
        return false;
    bool saved = false;
    RunGuarded([this, &saved] {
        TWaitCursor wait;
        saved = m_importer->Import([this](int count, int position) { ShowProgress(count, position); });
    });
    // A failed import resets the bar; the converted rows remain for another try.
    if (!saved)
        Progress->reset();
    return saved;
}
