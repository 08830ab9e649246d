#pragma once
// Renders a print job through its group's default template into a PDF and reads the text
// back (pdftotext), as the operator would see the printed page.
#include "reports/DefaultTemplates.h"
#include "reports/Rep.h"
#include "reports/ReportRender.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

// The text of the PDF; empty when it was not written. pdfBytes gets the file's size.
inline QString PrintedPdfText(TRep& job, int group, qint64* pdfBytes = nullptr)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    job.Report() = DefaultTemplate(group);
    if (!ExportPdf(job.Render(), path))
        return QString();
    if (pdfBytes)
        *pdfBytes = QFileInfo(path).size();
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return QStringLiteral("(pdftotext missing)");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
