#pragma once
// The print preview: the pages of a rendered report with zoom and page navigation; printing
// through the system print dialog and export to PDF, page images and (for a report of rows)
// an .xlsx workbook.
#include "reports/ReportRender.h"

#include <QDialog>
#include <QWidget>

class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QToolButton;
class TDataSet;

// One page drawn at a zoom factor (1 = real size on the screen).
class TReportPageView : public QWidget {
    Q_OBJECT
public:
    TReportPageView(const TRenderedReport& report, QWidget* parent = nullptr);
    void SetPage(int index);
    int Page() const { return m_page; }
    void SetZoom(double zoom);
    double Zoom() const { return m_zoom; }
    // Screen pixels per mm at zoom 1.
    double PxPerMm() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    const TRenderedReport& m_report;
    int m_page = 0;
    double m_zoom = 1;
};

// The file the page pictures go to: a name ending in .png, .jpg or .jpeg keeps its ending,
// any other gets the one of the type chosen in the save dialog (JPEG or else PNG).
QString ImageExportPath(const QString& path, const QString& chosenFilter);

class TRepPreviewFrm : public QDialog {
    Q_OBJECT
public:
    // rows: the data set exported to .xlsx (nullptr: no spreadsheet export).
    TRepPreviewFrm(TRenderedReport report, const QString& title, TDataSet* rows, QWidget* parent = nullptr);

    const TRenderedReport& Report() const { return m_report; }
    int PageIndex() const;
    void GoToPage(int index);
    // "整页", "页宽" or a percentage such as "100%".
    void SetZoomMode(const QString& mode);
    double Zoom() const;

    // The work behind the buttons, without the file and print dialogs.
    void PrintTo(QPrinter& printer);
    bool ExportPdfTo(const QString& path);
    QStringList ExportImagesTo(const QString& path);
    bool ExportXlsxTo(const QString& path);

    // The buttons: ask for the printer or file, then do the work.
    void Print();
    void ExportPdf();
    void ExportImages();
    void ExportXlsx();

    TReportPageView* PageView() const { return m_view; }
    QLabel* StatusLabel() const { return m_status; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void ApplyZoom();
    void UpdateStatus();

    TRenderedReport m_report;
    QString m_title;
    TDataSet* m_rows;
    QScrollArea* m_scroll;
    TReportPageView* m_view;
    QSpinBox* m_pageBox;
    QLabel* m_pageCount;
    QComboBox* m_zoomBox;
    QLabel* m_status;
    QToolButton* m_first;
    QToolButton* m_prior;
    QToolButton* m_next;
    QToolButton* m_last;
};
