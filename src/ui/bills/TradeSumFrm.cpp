/*
 * A summary window. The operator picks an object, a period and conditions; "汇总" makes a fresh
 * TTradeSumView from the object's factory, fills its condition and calculates with progress. The
 * new view then replaces m_view, and the old view is deleted only after the grid is bound to the
 * new rows. BindGrid sets the caption, the object's grid layout for the period, and the footer
 * sums. RefreshChart rebuilds a horizontal bar chart from the shown rows and keeps its row names
 * and series in m_chartRows and m_chartSeries. Until the first summary m_view is null, and the
 * menu and print actions show a prompt instead.
 */
#include "TradeSumFrm.h"

#include "TradeReportsFrm.h"

#include "data/Prompter.h"
#include "ui/core/ErrorDisplay.h"
#include "ui/core/QdControls.h"
#include "ui/reports/QdDBGrid.h"

#include <QtCharts>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
// The position of each name is the button id, and the id is cast to TSumPeriod in SetPeriod.
const char* const kPeriodNames[] = {"月", "季", "周"};

// Long names would squeeze the bars; the grid beside the chart has them in full.
QString ShortName(const QString& name)
{
    // A name over twelve characters becomes its first eleven plus "…". For example, a 15-character
    // name is shown as 12 characters, while a 12-character name is left as it is.
    constexpr int kMax = 12;
    return name.size() > kMax ? name.left(kMax - 1) + QStringLiteral("…") : name;
}
} // namespace

TTradeSumFrm::TTradeSumFrm(const TTradeSumDesc& desc, QWidget* parent) : TWinFrm(desc.Name, desc.Caption, parent), m_desc(desc)
{
    // ---- choices, conditions and buttons
    auto* top = new QHBoxLayout;
    auto* choices = new QVBoxLayout;
    auto* objectBox = new QGroupBox(QStringLiteral("请选择一个汇总对象"), this);
    auto* objectLayout = new QVBoxLayout(objectBox);
    m_object = new QComboBox(objectBox);
    for (const TSumObject& o : std::as_const(m_desc.Objects))
        m_object->addItem(o.Name);
    objectLayout->addWidget(m_object);
    choices->addWidget(objectBox);

    auto* periodBox = new QGroupBox(QStringLiteral("汇总周期"), this);
    auto* periodLayout = new QHBoxLayout(periodBox);
    m_periods = new QButtonGroup(this);
    for (int p = 0; p < 3; ++p) {
        auto* radio = new QRadioButton(QString::fromUtf8(kPeriodNames[p]), periodBox);
        m_periods->addButton(radio, p);
        periodLayout->addWidget(radio);
    }
    // Month is checked from the start, so Period begins at 0.
    m_periods->button(0)->setChecked(true);
    choices->addWidget(periodBox);
    top->addLayout(choices);

    auto* conditionBox = new QGroupBox(QStringLiteral("汇总条件"), this);
    auto* conditions = new QGridLayout(conditionBox);
    m_boxes = new TTradeConditionBoxes(m_desc.Side, this);
    // Four label and box pairs per row.
    m_boxes->Build(conditions, m_desc.Boxes, 4);
    top->addWidget(conditionBox, 1);

    top->addLayout(ConditionButtons(this, QStringLiteral("汇总"), m_sum, m_reset, m_menuButton));
    Body()->addLayout(top);

    // ---- options and progress
    auto* options = new QHBoxLayout;
    m_hideZero = new QCheckBox(QStringLiteral("隐藏为零的记录"), this);
    m_chartBox = new QCheckBox(QStringLiteral("显示图表"), this);
    m_chartBox->setChecked(true);
    m_measure = new QComboBox(this);
    // The item index is the TSumChartMeasure value that SetChartMeasure and ChartFields use.
    m_measure->addItem(QStringLiteral("合计"));
    m_measure->addItem(QStringLiteral("分周期"));
    options->addWidget(m_hideZero);
    options->addSpacing(16);
    options->addWidget(m_chartBox);
    options->addWidget(new QLabel(QStringLiteral("图表数据"), this));
    options->addWidget(m_measure);
    options->addStretch();
    m_status = new QLabel(this);
    options->addWidget(m_status);
    m_progress = new QProgressBar(this);
    m_progress->setMaximumWidth(260);
    m_progress->setTextVisible(false);
    m_progress->setValue(0);
    options->addWidget(m_progress);
    Body()->addLayout(options);

    // ---- grid and chart
    m_split = new QSplitter(Qt::Horizontal, this);
    m_grid = new TqdDBGrid(m_split);
    m_grid->AddMenuItemTop(QStringLiteral("打印"), [this] { RunGuarded([this] { Print(); }); });
    m_chartPanel = new QWidget(m_split);
    auto* chartLayout = new QVBoxLayout(m_chartPanel);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    m_chartView = new QChartView(m_chartPanel);
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumWidth(360);
    chartLayout->addWidget(m_chartView);
    m_split->addWidget(m_grid);
    m_split->addWidget(m_chartPanel);
    m_split->setStretchFactor(0, 5);
    m_split->setStretchFactor(1, 4);
    Body()->addWidget(m_split, 1);

    // A single-shot timer with zero interval collapses several data set signals in one event loop
    // pass into one chart rebuild, and RefreshChart stops any start still pending.
    m_chartTimer = new QTimer(this);
    m_chartTimer->setSingleShot(true);
    m_chartTimer->setInterval(0);
    connect(m_chartTimer, &QTimer::timeout, this, [this] { RefreshChart(); });

    connect(m_sum, &QPushButton::clicked, this, [this] { RunGuarded([this] { Summarize(); }); });
    connect(m_reset, &QPushButton::clicked, this, [this] { ResetBoxes(); });
    connect(m_menuButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { ShowMenu(); }); });
    connect(m_periods, &QButtonGroup::idClicked, this, [this](int id) { SetPeriod(TSumPeriod(id)); });
    connect(m_hideZero, &QCheckBox::toggled, this, [this](bool on) { RunGuarded([this, on] { SetHideZero(on); }); });
    connect(m_chartBox, &QCheckBox::toggled, this, [this](bool on) { SetChartVisible(on); });
    connect(m_measure, &QComboBox::currentIndexChanged, this, [this](int i) { SetChartMeasure(TSumChartMeasure(i)); });

    // With no view yet, the first chart only shows the prompt to press "汇总".
    RefreshChart();
}

TTradeSumFrm::~TTradeSumFrm()
{
    // The grid lets go of the view's rows before they go.
    m_grid->SetDataSet(nullptr);
}

QRadioButton* TTradeSumFrm::PeriodButton(TSumPeriod p) const { return qobject_cast<QRadioButton*>(m_periods->button(int(p))); }

// checkedId is -1 when no button is checked; clamping it gives month.
TSumPeriod TTradeSumFrm::Period() const { return TSumPeriod(std::max(0, m_periods->checkedId())); }

// Follows the object of the shown summary, not the combo's current choice; before any summary it
// is 0. Example: object 1 with the quarter period reads Objects[1].Grid[1].
int TTradeSumFrm::GridNo() const { return m_viewObject < 0 ? 0 : m_desc.Objects[m_viewObject].Grid[int(Period())]; }

int TTradeSumFrm::ReportGroup() const { return m_viewObject < 0 ? 0 : m_desc.Objects[m_viewObject].Group[int(Period())]; }

void TTradeSumFrm::ResetBoxes() { m_boxes->Reset(); }

void TTradeSumFrm::Summarize()
{
    const int object = m_object->currentIndex();
    if (object < 0)
        return;
    // The new view is fully calculated before it replaces the old one. If anything throws, the
    // unique_ptr deletes the new view and the old one stays shown.
    std::unique_ptr<TTradeSumView> view(m_desc.Objects[object].Create(this));
    m_boxes->Fill(*view->TradeCondition());
    m_progress->setValue(0);
    view->OnProgress = [this](int count, int position) {
        // The maximum is at least 1, so a count of 0 does not leave an empty range. At positions
        // 0, 500, 1000 and so on, pending events are processed so the bar repaints, but user input
        // is left queued.
        m_progress->setMaximum(std::max(1, count));
        m_progress->setValue(position);
        if (position % 500 == 0)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    view->Calculate();
    m_progress->setValue(m_progress->maximum());
    // The value is divided by 1000 to show seconds, so LostTime is taken as milliseconds.
    m_status->setText(QString::asprintf("用时 %f 秒", view->LostTime / 1000.0));
    if (m_hideZero->isChecked())
        view->HideZero();
    view->ShowPeriod(Period());

    // The old view is deleted only after BindGrid has moved the grid to the new rows, so the grid
    // never refers to freed rows.
    TTradeSumView* old = m_view;
    m_view = view.release();
    m_viewObject = object;
    BindGrid();
    delete old;
    RefreshChart();
}

void TTradeSumFrm::BindGrid()
{
    const QString caption = SumCaption(m_desc.Objects[m_viewObject].Name, Period());
    setWindowTitle(caption);
    TitleBand()->SetTitle(caption);

    // Footers stay off while the data set and layout change, then are turned back on and
    // recalculated once.
    m_grid->SetFootersActive(false);
    // Each summary makes a new view, so the chart signals are connected once per new data set.
    if (m_grid->DataSet() != m_view->DataSet()) {
        TidyColumnWidths(m_view->DataSet());
        m_grid->SetDataSet(m_view->DataSet());
        TDataSet* ds = m_view->DataSet();
        for (auto signal : {&TDataSet::RowsReset, &TDataSet::LayoutChanged})
            connect(ds, signal, this, [this] { ScheduleChart(); });
        connect(ds, &TDataSet::RowRemoved, this, [this] { ScheduleChart(); });
        connect(ds, &TDataSet::RowChanged, this, [this] { ScheduleChart(); });
    }
    m_grid->SetLayoutId(GridNo());
    m_grid->LoadLayout();
    // Every amount column on show gets its sum; an average price does not add up.
    for (int i = 0; i < m_grid->ColumnCount(); ++i) {
        TqdColumn* c = m_grid->Column(i);
        TField* f = c->Field();
        if (f && c->Visible() && (f->Kind() == TFieldKind::Float || f->Kind() == TFieldKind::Currency) && f != m_view->PriceAvgFld)
            c->SetFooterSum();
    }
    m_grid->SetFootersActive(true);
    m_grid->RecalcFooters();
}

void TTradeSumFrm::SetPeriod(TSumPeriod period)
{
    if (m_periods->checkedId() != int(period))
        m_periods->button(int(period))->setChecked(true);
    // Without a summary only the radio changes. Otherwise the rows are shown for the new period
    // and the grid is rebound, because GridNo depends on the period.
    if (!m_view)
        return;
    m_view->ShowPeriod(period);
    BindGrid();
    RefreshChart();
}

void TTradeSumFrm::SetHideZero(bool on)
{
    // The blocker keeps setChecked from emitting toggled and calling this again.
    if (m_hideZero->isChecked() != on) {
        const QSignalBlocker quiet(m_hideZero);
        m_hideZero->setChecked(on);
    }
    if (!m_view)
        return;
    // Hiding works on the existing rows; showing them again needs a full Summarize.
    if (on) {
        m_view->HideZero();
        m_grid->RecalcFooters();
        RefreshChart();
    } else {
        Summarize(); // the hidden rows come back only by calculating again
    }
}

void TTradeSumFrm::ShowMenu()
{
    // The prompt also covers the case where no summary has run yet, because the grid menu is only
    // useful with rows.
    if (!m_view) {
        Prompter().Info(SumNotCalculatedText);
        return;
    }
    m_grid->PopupButtonClick(m_menuButton);
}

void TTradeSumFrm::Print()
{
    if (!m_view) {
        Prompter().Info(SumNotCalculatedText);
        return;
    }
    // The summary rows and the condition record are printed, in the group chosen by the shown
    // object and period.
    PrintSetsHook()({m_view->DataSet(), m_view->TradeCondition()->DataSet()}, ReportGroup());
}

// ---------------------------------------------------------------- chart

void TTradeSumFrm::SetChartVisible(bool on)
{
    if (m_chartBox->isChecked() != on) {
        const QSignalBlocker quiet(m_chartBox);
        m_chartBox->setChecked(on);
    }
    // The chart is not rebuilt while it is hidden, so it is refreshed when it is shown again.
    m_chartPanel->setVisible(on);
    if (on)
        RefreshChart();
}

void TTradeSumFrm::SetChartMeasure(TSumChartMeasure measure)
{
    if (m_measure->currentIndex() != int(measure)) {
        const QSignalBlocker quiet(m_measure);
        m_measure->setCurrentIndex(int(measure));
    }
    RefreshChart();
}

void TTradeSumFrm::ScheduleChart()
{
    // While the chart is hidden, changes to the rows do not schedule a rebuild.
    if (m_chartBox->isChecked())
        m_chartTimer->start();
}

// Picks the first visible non-amount field whose name ends in "Name", ignoring case. Failing that
// it takes the first visible non-amount field, and failing that it returns null, in which case the
// chart labels rows by their numbers.
TField* TTradeSumFrm::RowNameField() const
{
    TField* first = nullptr;
    for (TField* f : m_view->DataSet()->Fields()) {
        if (!f->Visible || f->Kind() == TFieldKind::Currency || f->Kind() == TFieldKind::Float)
            continue;
        if (f->FieldName().endsWith(QStringLiteral("Name"), Qt::CaseInsensitive))
            return f;
        if (!first)
            first = f;
    }
    return first;
}

QList<TField*> TTradeSumFrm::ChartFields() const
{
    // Total gives one series; otherwise there is one series per month, quarter or weekday field of
    // the current period.
    if (TSumChartMeasure(m_measure->currentIndex()) == TSumChartMeasure::Total)
        return {m_view->TotalFld};
    QList<TField*> fields;
    switch (Period()) {
    case TSumPeriod::Month:
        fields = QList<TField*>(std::begin(m_view->MonthFld), std::end(m_view->MonthFld));
        break;
    case TSumPeriod::Quarter:
        fields = QList<TField*>(std::begin(m_view->QuarterFld), std::end(m_view->QuarterFld));
        break;
    case TSumPeriod::Week:
        fields = QList<TField*>(std::begin(m_view->WeekdayFld), std::end(m_view->WeekdayFld));
        break;
    }
    return fields;
}

QStringList TTradeSumFrm::ChartSeriesNames() const
{
    QStringList names;
    for (const auto& s : m_chartSeries)
        names.append(s.first);
    return names;
}

QList<double> TTradeSumFrm::ChartValues(int series) const
{
    // An index out of range gives an empty list.
    return series >= 0 && series < m_chartSeries.size() ? m_chartSeries[series].second : QList<double>();
}

void TTradeSumFrm::RefreshChart()
{
    m_chartTimer->stop();
    // The lists are cleared first, so readers see them empty whenever there is no summary.
    m_chartRows.clear();
    m_chartSeries.clear();

    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(4, 4, 4, 4));
    QFont titleFont = font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);

    if (!m_view || !m_view->DataSet()->Active()) {
        chart->setTitle(QStringLiteral("请先点击\"汇总\""));
    } else {
        TDataSet* ds = m_view->DataSet();
        const int total = m_view->TotalFld->Index();
        // The rows the grid shows, in its order when the operator sorted it, otherwise the
        // largest amounts first; rows no line reached are left out.
        QList<int> rows;
        // Rows whose total is null are left out.
        for (int r = 0; r < ds->RecordCount(); ++r)
            if (!ds->ValueAt(r, total).isNull())
                rows.append(r);
        // With no sort set on the data set, rows are ordered by absolute total, largest first, and
        // ties keep their order. For example, totals 5, -9 and 7 become -9, 7, 5.
        if (ds->Sort().isEmpty())
            std::stable_sort(rows.begin(), rows.end(), [ds, total](int a, int b) {
                return std::fabs(ds->ValueAt(a, total).toDouble()) > std::fabs(ds->ValueAt(b, total).toDouble());
            });
        // Only the first ChartRows rows are kept; mid returns fewer when there are fewer.
        rows = rows.mid(0, ChartRows);

        const TField* name = RowNameField();
        for (int r : std::as_const(rows))
            m_chartRows.append(name ? name->FormatValue(ds->ValueAt(r, name->Index())) : QString::number(r + 1));
        const QList<TField*> fields = ChartFields();
        for (TField* f : fields) {
            QList<double> values;
            for (int r : std::as_const(rows))
                values.append(ds->ValueAt(r, f->Index()).toDouble());
            // "一月份|销售额" names its series 一月份; "合计|销售额" and "合计" are 合计.
            m_chartSeries.append({f->DisplayLabel.section(QLatin1Char('|'), 0, 0), values});
        }

        // Several fields give stacked bars with a legend; a single field gives plain bars with
        // value labels.
        const bool periods = fields.size() > 1;
        const QString caption = SumCaption(m_desc.Objects[m_viewObject].Name, Period());
        chart->setTitle(rows.isEmpty() ? caption + QStringLiteral(" (无数据)")
                                       : caption + QStringLiteral(" 前%1名").arg(rows.size()));
        QAbstractBarSeries* series = periods ? static_cast<QAbstractBarSeries*>(new QHorizontalStackedBarSeries)
                                             : static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries);
        // The first row stands at the top: the category axis counts from the bottom.
        for (const auto& [label, values] : std::as_const(m_chartSeries)) {
            auto* set = new QBarSet(label);
            for (auto v = values.crbegin(); v != values.crend(); ++v)
                *set << *v;
            series->append(set);
        }
        if (!periods) {
            series->setLabelsVisible(true);
            series->setLabelsFormat(QStringLiteral("@value"));
            series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
            series->setLabelsPrecision(12);
            if (!series->barSets().isEmpty()) {
                series->barSets().first()->setColor(QColor(0x3b, 0x7d, 0xd8));
                series->barSets().first()->setLabelColor(QColor(0x33, 0x33, 0x33));
            }
        }
        chart->addSeries(series);
        auto* names = new QBarCategoryAxis;
        // The axis takes each category once: equal names get a number.
        QStringList categories;
        // Categories are added in reverse so they line up with the reversed bar values. Equal
        // names get a number counting from the bottom: two rows both named 甲 become "甲" at the
        // bottom and "甲 (2)" above it.
        for (auto n = m_chartRows.crbegin(); n != m_chartRows.crend(); ++n) {
            QString text = ShortName(*n);
            for (int k = 2; categories.contains(text); ++k)
                text = ShortName(*n) + QStringLiteral(" (%1)").arg(k);
            categories.append(text);
        }
        names->append(categories);
        chart->addAxis(names, Qt::AlignLeft);
        series->attachAxis(names);
        auto* amounts = new QValueAxis;
        amounts->setLabelFormat(QStringLiteral("%.0f"));
        chart->addAxis(amounts, Qt::AlignBottom);
        series->attachAxis(amounts);
        if (!rows.isEmpty()) {
            // Room past the longest bar for its label.
            double low = 0, high = 0;
            // Each row's positive and negative values are added up separately, because stacked
            // bars run each way from zero. Example: the values 40 and -10 give high 40 and low
            // -10, so the range is -11.5 to 46 before nice numbers. When every value is zero, the
            // upper bound falls back to 1.
            for (int r = 0; r < rows.size(); ++r) {
                double sum = 0, negative = 0;
                for (const auto& s : std::as_const(m_chartSeries))
                    (s.second[r] < 0 ? negative : sum) += s.second[r];
                high = std::max(high, sum);
                low = std::min(low, negative);
            }
            amounts->setRange(low < 0 ? low * 1.15 : 0, high > 0 ? high * 1.15 : 1);
            amounts->applyNiceNumbers();
        }
        chart->legend()->setVisible(periods);
        chart->legend()->setAlignment(Qt::AlignRight);
        QFont small = font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        chart->legend()->setFont(small);
        chart->legend()->setMarkerShape(QLegend::MarkerShapeRectangle);
        names->setLabelsFont(font());
    }

    // QChartView::setChart gives up ownership of the previous chart, so it is deleted here after
    // the new one is in place.
    QChart* old = m_chartView->chart();
    m_chartView->setChart(chart);
    delete old;
}
