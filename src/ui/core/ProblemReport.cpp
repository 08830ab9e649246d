/*
 * Shows an error report with the message, error class and environment read-only, plus a box where
 * the user can describe what he did. The report can be copied to the clipboard or saved to a file.
 * ReportText builds the text anew on each call, so the time and the description are taken at the
 * moment of copying or saving.
 */
#include "ProblemReport.h"

#include "Forms.h"
#include "QtPrompter.h"
#include "data/Helpers.h"

#include <QClipboard>
#include <QDateTime>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

TProblemReportFrm::TProblemReportFrm(const QString& message, const QString& className, const QString& environment, QWidget* parent)
    : QDialog(parent), m_message(message), m_className(className), m_environment(environment)
{
    setObjectName(QStringLiteral("ProblemReportFrm"));
    setWindowTitle(QStringLiteral("错误与缺陷报告"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new TTitleBand(QStringLiteral("错误与缺陷报告"), this));
    auto* grid = new QGridLayout;
    // The message is shown trimmed, and ReportText trims it the same way.
    auto* msg = new QPlainTextEdit(message.trimmed(), this);
    msg->setReadOnly(true);
    msg->setMaximumHeight(90);
    grid->addWidget(new QLabel(QStringLiteral("错误信息:"), this), 0, 0, Qt::AlignTop);
    grid->addWidget(msg, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("错误类型:"), this), 1, 0);
    grid->addWidget(new QLabel(className, this), 1, 1);
    auto* env = new QPlainTextEdit(environment, this);
    env->setReadOnly(true);
    env->setMaximumHeight(80);
    grid->addWidget(new QLabel(QStringLiteral("运行环境:"), this), 2, 0, Qt::AlignTop);
    grid->addWidget(env, 2, 1);
    m_description = new QPlainTextEdit(this);
    m_description->setPlaceholderText(QStringLiteral("请描述出错前您做了哪些操作(可选)"));
    grid->addWidget(new QLabel(QStringLiteral("操作经过:"), this), 3, 0, Qt::AlignTop);
    grid->addWidget(m_description, 3, 1);
    layout->addLayout(grid, 1);
    layout->addWidget(new QLabel(QStringLiteral("请将报告复制或保存后发给软件维护人员."), this));
    auto* row = new QHBoxLayout;
    auto* copy = new QPushButton(QStringLiteral("复制到剪贴板"), this);
    auto* save = new QPushButton(QStringLiteral("保存到文件..."), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    row->addWidget(copy);
    row->addWidget(save);
    row->addStretch();
    row->addWidget(close);
    layout->addLayout(row);
    connect(copy, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(ReportText()); });
    connect(save, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("保存报告"), QStringLiteral("错误报告.txt"),
                                                          QStringLiteral("文本文件(*.txt)"));
        // A cancelled file dialog returns an empty path, and nothing is written. SaveTo reports
        // its own failures, so only success is announced here.
        if (!path.isEmpty() && SaveTo(path))
            ShowInfo(QStringLiteral("报告已保存到 %1").arg(path));
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    setMinimumWidth(520);
    resize(560, 460);
}

QString TProblemReportFrm::ReportText() const
{
    // Builds the sections in a fixed order: time, message, class, environment, and the description
    // as typed so far.
    return QStringLiteral("错误与缺陷报告\n时间: %1\n\n错误信息:\n%2\n\n错误类型: %3\n\n运行环境:\n%4\n\n操作经过:\n%5\n")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), m_message.trimmed(), m_className,
             m_environment, m_description->toPlainText());
}

bool TProblemReportFrm::SaveTo(const QString& path)
{
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open, write or commit leaves any existing file unchanged. write returns -1 on error.
    if (!f.open(QIODevice::WriteOnly) || f.write(ReportText().toUtf8()) < 0 || !f.commit()) {
        ShowInfo(QStringLiteral("无法写入文件 %1").arg(path));
        return false;
    }
    return true;
}

void TProblemReportFrm::keyPressEvent(QKeyEvent* e)
{
    // F1 opens the help topic of this dialog; other keys go to QDialog, where Esc closes it.
    if (e->key() == Qt::Key_F1) {
        ShowHelpTopic(HelpTopicOf(this));
        return;
    }
    QDialog::keyPressEvent(e);
}
