/*
 * Builds the first-use page. PageHtml turns a fixed list of steps into numbered HTML table rows,
 * and the constructor shows them in a browser with a check box tied to the ShowWelcome key.
 */
#include "WelcomeFrm.h"

#include "core/AppInfo.h"
#include "core/KeyValue.h"

#include <QCheckBox>
#include <QTextBrowser>
#include <QVBoxLayout>

QString TWelcomeFrm::PageHtml()
{
    struct Step {
        const char* title;
        const char* text;
    };
    static const Step steps[] = {
        {"建立基础资料", "在“资料”菜单中录入货品、客户和供应商等往来单位，以及仓库。货品较多时可以先录入常用的，"
                         "其余的在开单时随时补充。"},
        {"录入期初库存", "在“仓库”菜单中新建一张盘点单，按仓库录入现有货品的数量和成本单价，保存后即成为期初库存。"},
        {"核对库存", "打开库存报表，检查各仓库的数量和金额是否与实际相符。"},
        {"录入期初资金", "用“其他收入”单登记现金和各银行账户的期初余额。"},
        {"开始日常工作", "录入进货单、销售单、收款单和付款单等单据。库存、成本和往来余额都由系统根据单据自动计算。"},
    };
    QString rows;
    int n = 0;
    // ++n numbers the rows from 1. The two-argument arg fills %2 and %3 in one pass, so a % sign
    // in a step's text is not replaced again.
    for (const Step& s : steps)
        rows += QStringLiteral("<tr><td width=\"34\" align=\"center\" valign=\"top\" bgcolor=\"#2e6da4\">"
                               "<font color=\"#ffffff\" size=\"+1\"><b>%1</b></font></td>"
                               "<td valign=\"top\"><b>%2</b><br>%3</td></tr>")
                    .arg(++n)
                    .arg(QString::fromUtf8(s.title), QString::fromUtf8(s.text));
    return QStringLiteral("<h2 style=\"color:#1b4f72\">欢迎使用%1</h2>"
                          "<p>第一次使用时，请按以下步骤建立账套，之后就可以开始日常工作了：</p>"
                          "<table cellspacing=\"6\" cellpadding=\"4\" width=\"100%\">%2</table>"
                          "<p style=\"color:#666666\">提示：在任何窗口中按 F1 键可以查看该窗口的帮助。</p>")
        .arg(AppInfo::Title, rows);
}

TWelcomeFrm::TWelcomeFrm(QWidget* parent) : TAInfoDlgFrm(QStringLiteral("WelcomeFrm"), parent)
{
    setWindowTitle(QStringLiteral("首次使用"));
    auto* page = new QTextBrowser(this);
    // Clicking a link does not navigate away from the page.
    page->setOpenLinks(false);
    page->setHtml(PageHtml());
    page->setMinimumSize(600, 370);
    Body()->addWidget(page, 1);

    SeenCheck = new QCheckBox(QStringLiteral("我已经看过了，以后请不要再显示此页面"), this);
    // Ticked when the stored ShowWelcome is false, which is also the default when the key is
    // absent. Each toggle writes the opposite value at once, without waiting for the dialog to
    // close.
    SeenCheck->setChecked(!GetBool(Keys::ShowWelcome, false));
    Body()->addWidget(SeenCheck);
    connect(SeenCheck, &QCheckBox::toggled, this, [](bool seen) { SetValue(Keys::ShowWelcome, !seen); });
}
