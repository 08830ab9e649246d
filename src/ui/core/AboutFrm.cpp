/*
 * Builds the modal About dialog: a large bold title, a wrapped description, a separator line and a
 * two-column grid that pairs each caption with a selectable value for version, build, product
 * code, Qt runtime version and database. DatabaseText turns the open connection's Provider, Data
 * Source and Initial Catalog properties into one line, or a fixed "未连接" text when there is no
 * usable connection.
 */
#include "AboutFrm.h"

#include "core/AppInfo.h"
#include "data/Database.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QtGlobal>

// The dialog lives on the stack and is destroyed as soon as the modal exec returns.
void ShowAbout(QWidget* parent)
{
    TAboutFrm frm(parent);
    frm.exec();
}

QString TAboutFrm::DatabaseText()
{
    // HasDatabase is tested first, so Database() is only reached when a database object exists; a
    // database that exists but is not connected gives the same text.
    if (!HasDatabase() || !Database().Connected())
        return QStringLiteral("未连接");
    const TDatabase& db = Database();
    const QString provider = db.ConnProperty(QStringLiteral("Provider"));
    QString where = db.ConnProperty(QStringLiteral("Data Source"));
    const QString catalog = db.ConnProperty(QStringLiteral("Initial Catalog"));
    // An empty catalog leaves only the data source, such as a file path; data source "srv" with
    // catalog "shop" gives "srv / shop".
    if (!catalog.isEmpty())
        where += QStringLiteral(" / ") + catalog;
    return provider + QStringLiteral("  ") + where;
}

TAboutFrm::TAboutFrm(QWidget* parent) : TAInfoDlgFrm(QStringLiteral("AboutFrm"), parent)
{
    setWindowTitle(QStringLiteral("关于"));
    Body()->setContentsMargins(16, 12, 16, 4);

    auto* title = new QLabel(AppInfo::Title, this);
    QFont big = title->font();
    // Eight points larger than the label's inherited font, whatever that size is.
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    title->setFont(big);
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 51, 153));
    title->setPalette(pal);
    Body()->addWidget(title);

    auto* description = new QLabel(QStringLiteral("面向中小商贸企业的进销存管理软件: 采购、销售、库存、往来账款与现金银行,"
                                                  "单据审核后自动记账, 报表随时查询."),
                                   this);
    description->setWordWrap(true);
    Body()->addWidget(description);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    Body()->addWidget(line);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    int row = 0;
    // The lambda captures row by reference, so each call fills the next grid row and advances it;
    // captions align to the top so they stay level with the first line of a wrapped value.
    auto add = [&](const QString& caption, const QString& value) {
        auto* v = new QLabel(value, this);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        v->setWordWrap(true);
        grid->addWidget(new QLabel(caption, this), row, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(v, row, 1);
        ++row;
    };
    add(QStringLiteral("版本:"), AppInfo::Version);
    add(QStringLiteral("内部版本:"), AppInfo::Build);
    add(QStringLiteral("产品代码:"), AppInfo::ProductCode);
    // qVersion reports the Qt library loaded at run time, not the one the program was built
    // against.
    add(QStringLiteral("Qt 版本:"), QString::fromLatin1(qVersion()));
    add(QStringLiteral("数据库:"), DatabaseText());
    // Only the value column stretches, so long values take the spare width and wrap there.
    grid->setColumnStretch(1, 1);
    Body()->addLayout(grid);
    Body()->addStretch();

    setMinimumWidth(440);
}
