#pragma once
// The built-in help: HTML pages shipped in the help folder beside the program, one per window.
#include <QPointer>
#include <QWidget>

class QTextBrowser;

class THelpViewerFrm : public QWidget {
    Q_OBJECT
public:
    explicit THelpViewerFrm(QWidget* parent = nullptr);
    void ShowTopic(const QString& topic);
    // Folder of the help pages.
    static QString HelpDirectory();
    QString CurrentTopic() const { return m_topic; }

private:
    QTextBrowser* m_browser;
    QString m_topic;
};
