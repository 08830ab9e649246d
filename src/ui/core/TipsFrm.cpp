/*
 * Shows a tip-of-the-day dialog: a fixed list of Chinese usage tips, one picked at random and
 * shown on a white card beside a painted light bulb. The constructor builds the card inside the
 * base dialog's Body() and places the start-up check box and the two browse buttons in the row
 * that holds the base dialog's close button. The check box is tied to the Keys::ShowTips value in
 * TKeyValue2. ShowRandomTip is the only method that changes the shown tip.
 */
#include "TipsFrm.h"

#include "core/KeyValue.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

namespace {
// A light bulb beside the tip.
QPixmap BulbPicture()
{
    QPixmap pm(56, 72);
    // A transparent background lets only the bulb show against the white card.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient glass(QPointF(24, 22), 26);
    glass.setColorAt(0, QColor(0xff, 0xf8, 0xc8));
    glass.setColorAt(1, QColor(0xf5, 0xc5, 0x2b));
    p.setPen(QPen(QColor(0xc9, 0x95, 0x0c), 1.5));
    p.setBrush(glass);
    QPainterPath bulb;
    bulb.addEllipse(QPointF(28, 26), 20, 20);
    QPainterPath neck;
    neck.moveTo(18, 38);
    neck.lineTo(38, 38);
    neck.lineTo(36, 50);
    neck.lineTo(20, 50);
    neck.closeSubpath();
    // The glass circle and the neck are united into one path, so the outline is stroked once, with
    // no seam where they overlap.
    p.drawPath(bulb.united(neck));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8a, 0x8f, 0x98));
    // Three screw-base bands, 4 px tall and 5 px apart, spanning y 51 to 65.
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF(19, 51 + i * 5, 18, 4), 2, 2);
    p.setBrush(QColor(0x5c, 0x61, 0x6a));
    p.drawEllipse(QPointF(28, 67), 4, 2.5);
    p.setPen(QPen(QColor(255, 255, 255, 200), 2.5, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree: the highlight starts at 100° and spans 70°
    // counter-clockwise, over the upper left of the glass.
    p.drawArc(QRectF(16, 14, 18, 18), 100 * 16, 70 * 16);
    return pm;
}
} // namespace

const QStringList& TTipsFrm::Tips()
{
    // A function-local static builds the list once, on first use, and keeps it for the rest of the
    // run.
    static const QStringList tips{
        QStringLiteral("在所有录入和编辑界面中,敲回车可将焦点移到下一个框内"),
        QStringLiteral("编制单据时,在表格中可以按回车跳入下一个编辑框内,提高录入效率"),
        QStringLiteral("个人桌面上的功能图标可以自由拖动并具有记忆功能"),
        QStringLiteral("在所有窗体上按F1键可打开相应的帮助"),
        QStringLiteral("在所有模式窗体中,按ESC键相当于按“取消”按纽退出该窗体"),
        QStringLiteral("一般的表格都可以隐藏或显示某列,调整各列宽度及前后位置,并可以保存下来"),
        QStringLiteral("所有业务都可以自定义打印，请点开“打印设计”来操作"),
        QStringLiteral("所有表格内的数据都可以导出到Excel、网页等格式文件"),
    };
    return tips;
}

TTipsFrm::TTipsFrm(QWidget* parent) : TAInfoDlgFrm(QStringLiteral("TipsFrm"), parent)
{
    setWindowTitle(QStringLiteral("每日一贴"));

    // The tip sits on a white card beside the bulb.
    auto* card = new QWidget(this);
    card->setAutoFillBackground(true);
    QPalette pal = card->palette();
    pal.setColor(QPalette::Window, Qt::white);
    card->setPalette(pal);
    auto* cardLayout = new QHBoxLayout(card);
    cardLayout->setContentsMargins(16, 16, 20, 16);
    cardLayout->setSpacing(16);
    auto* bulb = new QLabel(card);
    bulb->setPixmap(BulbPicture());
    bulb->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    cardLayout->addWidget(bulb);
    auto* texts = new QVBoxLayout;
    auto* heading = new QLabel(QStringLiteral("您知道吗？"), card);
    QFont hf = heading->font();
    hf.setPointSize(hf.pointSize() + 5);
    hf.setBold(true);
    heading->setFont(hf);
    texts->addWidget(heading);
    TipLabel = new QLabel(card);
    TipLabel->setTextFormat(Qt::PlainText);
    TipLabel->setWordWrap(true);
    TipLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    QFont tf = TipLabel->font();
    tf.setPointSize(tf.pointSize() + 1);
    TipLabel->setFont(tf);
    texts->addWidget(TipLabel, 1);
    cardLayout->addLayout(texts, 1);
    card->setMinimumSize(440, 190);
    Body()->addWidget(card, 1);

    // The check box and the browse buttons share the row of 关闭.
    ShowAtStartCheck = new QCheckBox(QStringLiteral("启动时显示每日一贴"), this);
    PrevButton = new QPushButton(QStringLiteral("前一贴"), this);
    NextButton = new QPushButton(QStringLiteral("后一贴"), this);
    QHBoxLayout* row = nullptr;
    // Searches the top-level layout's direct child layouts for a horizontal one holding
    // CloseButton(), stopping at the first match.
    for (int i = 0; layout() && i < layout()->count() && !row; ++i) {
        auto* l = qobject_cast<QHBoxLayout*>(layout()->itemAt(i)->layout());
        if (l && l->indexOf(CloseButton()) >= 0)
            row = l;
    }
    if (row) {
        row->insertWidget(0, ShowAtStartCheck);
        // indexOf is read again before each insert because each insert shifts the close button,
        // giving the order: check box, then the existing items, 前一贴, 后一贴, 关闭.
        row->insertWidget(row->indexOf(CloseButton()), PrevButton);
        row->insertWidget(row->indexOf(CloseButton()), NextButton);
    } else {
        // If no such row exists, the controls get their own row at the end of Body(), with the
        // check box on the left and the buttons on the right.
        auto* own = new QHBoxLayout;
        own->addWidget(ShowAtStartCheck);
        own->addStretch();
        own->addWidget(PrevButton);
        own->addWidget(NextButton);
        Body()->addLayout(own);
    }

    TKeyValue2 kv;
    // Reads the stored setting once when the dialog opens; each toggle then writes it back at once
    // through a fresh TKeyValue2.
    ShowAtStartCheck->setChecked(kv.GetBool(Keys::ShowTips));
    connect(ShowAtStartCheck, &QCheckBox::toggled, this, [](bool on) {
        TKeyValue2 kv;
        kv.SetBool(Keys::ShowTips, on);
    });
    // Tips have no order worth keeping; both buttons just draw another one.
    connect(PrevButton, &QPushButton::clicked, this, &TTipsFrm::ShowRandomTip);
    connect(NextButton, &QPushButton::clicked, this, &TTipsFrm::ShowRandomTip);
    ShowRandomTip();
}

void TTipsFrm::ShowRandomTip()
{
    const QStringList& tips = Tips();
    // bounded(n) returns 0 to n-1, so with the eight fixed tips the index is always in range; the
    // same tip can come up twice in a row.
    m_tip = tips.at(int(QRandomGenerator::global()->bounded(int(tips.size()))));
    // The two leading line breaks leave two empty lines at the top of the label before the tip.
    TipLabel->setText(QStringLiteral("\n\n") + m_tip);
}
