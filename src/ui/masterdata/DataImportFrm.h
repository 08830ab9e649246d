#pragma once
// "导入": the four-page wizard over an importer.
//   1 the source file (.xls, .xlsx or .csv) and the example workbook;
//   2 the worksheet, previewed;
//   3 which worksheet column fills which target field (preset where the titles match);
//   4 the converted rows, from which rows can still be deleted; 确定 saves them all in one
//     transaction or none, and names the rows that lost a district or category.
#include "core/Forms.h"
#include "masterdata/Importer.h"

#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class TDataSet;
class TqdComboBox;
class TqdDBGrid;
class TqdEdit;

class TDataImportFrm : public TADlgFrm {
    Q_OBJECT
public:
    enum TPage { PageFile = 0, PageSheet = 1, PageMapping = 2, PageConfirm = 3 };

    explicit TDataImportFrm(TImporter* importer, QWidget* parent = nullptr);
    ~TDataImportFrm() override;

    TImporter* Importer() const { return m_importer; }
    QSize sizeHint() const override;
    int Page() const;
    const TWorkbook& Book() const { return m_book; }
    const TSheet& Sheet() const { return m_sheet; }

    // "下一步(&N)": checks the page and moves on; false when it stays.
    bool GoNext();
    // "上一步(&P)" (page 4 drops the converted rows).
    void GoBack();
    // "...": the open dialog (ImportFileAsker) into the file name.
    void BrowseFile();
    // "打开": the example workbook in the desktop's program.
    void OpenExample();
    // Page 2: reads and previews a worksheet.
    void SelectSheet(int index);
    // Page 3: the column chosen for each target field (-1: none), and setting one.
    QVector<int> Mapping() const;
    void SetMapping(int targetIndex, int column);
    // Page 4 "删除": the selected rows of the confirmation grid, after the question.
    void DeleteSelectedRows();

    // Page 1
    TqdEdit* FileEdit;
    QPushButton* BrowseButton;
    QLabel* ExampleLabel;
    QPushButton* OpenExampleButton;
    // Page 2
    TqdComboBox* SheetBox;
    TqdDBGrid* PreviewGrid;
    // Page 3: target field labels and a drop-down of the worksheet's titles in each row.
    QTableWidget* MappingTable;
    // Page 4
    QLabel* CountLabel;
    TqdDBGrid* ConfirmGrid;
    QPlainTextEdit* RemarksMemo;
    QProgressBar* Progress;
    QPushButton* PriorButton;
    QPushButton* NextButton;

protected:
    // Page 4 "确定": saves all rows; the wizard closes only when they were saved.
    bool OnOk() override;

private:
    void ShowPage(int page);
    bool LeaveFilePage();
    bool LeaveMappingPage();
    void FillMapping();
    void ShowRows();
    void ShowProgress(int count, int position);

    TImporter* m_importer;
    QStackedWidget* m_pages;
    TWorkbook m_book;
    TSheet m_sheet;
    bool m_sheetRead = false;
    int m_mappedSheet = -1; // the worksheet page 3 was filled for
    QString m_mappedFile;
    bool m_confirmColumnsSet = false;
    TDataSet* m_preview;
};

// The open dialog of page 1 (tests answer it): returns the chosen file, empty when cancelled.
std::function<QString(QWidget* parent, const QString& current)>& ImportFileAsker();
// How the wizard is run: modally by default; tests drive the shown wizard instead.
std::function<bool(TDataImportFrm& wizard)>& DataImportRunner();
// The import of one kind of master data; true when rows were saved.
bool RunDataImport(TImportKind kind, QWidget* owner = nullptr);
