/*
 * Turns a report template and its data into pages of positioned drawing primitives, then paints
 * those primitives onto a QPainter, page images or a PDF. RenderReport builds a TRenderer whose
 * Layout pass walks the bands in order and measures each one on a fixed 600 dpi device. It places
 * TPlaced entries on pages while tracking the current y, the page limit and a stack of repeater
 * callbacks that reprint headers after a page break. Run then turns every placement into
 * TPrimitive values, evaluating expressions with page numbers that are only known once layout is
 * complete. The painting functions convert millimetres to device pixels through TPaintOptions, and
 * barcodes are encoded with zint into vector shapes that are scaled when painted.
 */
#include "ReportRender.h"

#include "core/AppInfo.h"
#include "data/DataSet.h"
#include "data/Errors.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <numeric>

namespace {

// Vertical padding in millimetres added above and below measured text, so a grown item keeps the
// same inner spacing as its design.
constexpr double kTextVGapMm = 0.3;
constexpr double kCellGapMm = 1.0; // table cells keep their text off the grid lines
// Tolerance in millimetres when comparing a bottom edge with the page limit, so a band that fits
// exactly is not pushed to the next page by rounding.
constexpr double kEpsilon = 1e-6;

// Font fallback list shared by measuring, painting and barcode labels; MakeFont puts a template's
// own family in front of it.
const QStringList& ReportFontFamilies()
{
    static const QStringList families{QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                      QStringLiteral("Microsoft YaHei"), QStringLiteral("SimSun"), QStringLiteral("sans-serif")};
    return families;
}

// Measuring happens on a fixed high-resolution device so that layout does not depend on the
// screen; unhinted fonts scale linearly, so the preview and the printer agree with it.
constexpr double kMeasureDpi = 600;

// Built once on first use; 600 dpi divided by 0.0254 m per inch gives 23622 dots per metre on each
// axis, which is what QFontMetricsF reads as the device resolution.
const QImage& MeasureDevice()
{
    static QImage img = [] {
        QImage i(4, 4, QImage::Format_RGB32);
        i.setDotsPerMeterX(int(std::lround(kMeasureDpi / 0.0254)));
        i.setDotsPerMeterY(int(std::lround(kMeasureDpi / 0.0254)));
        return i;
    }();
    return img;
}

// Maps the report's horizontal and vertical alignment to Qt alignment bits; one flag from each
// enum is ORed together, e.g. Right and Center give AlignRight | AlignVCenter.
int AlignFlags(THAlign h, TVAlign v)
{
    int f = 0;
    switch (h) {
    case THAlign::Left:
        f |= Qt::AlignLeft;
        break;
    case THAlign::Center:
        f |= Qt::AlignHCenter;
        break;
    case THAlign::Right:
        f |= Qt::AlignRight;
        break;
    }
    switch (v) {
    case TVAlign::Top:
        f |= Qt::AlignTop;
        break;
    case TVAlign::Center:
        f |= Qt::AlignVCenter;
        break;
    case TVAlign::Bottom:
        f |= Qt::AlignBottom;
        break;
    }
    return f;
}

// Splits a list of names on runs of ASCII or full-width commas and semicolons and on whitespace,
// dropping empty parts; "a, b；c" yields a, b and c.
QStringList SplitNames(const QString& text)
{
    QStringList out;
    for (QString s : text.split(QRegularExpression(QStringLiteral("[;,，；\\s]+")), Qt::SkipEmptyParts))
        out << s.trimmed();
    return out;
}

// Width of a text in "half-width characters" (a CJK character counts two).
int TextUnits(const QString& s)
{
    int n = 0, line = 0;
    for (QChar c : s) {
        if (c == u'\n') {
            line = 0;
            continue;
        }
        // Code points from U+2E80 upward count as double width, so "ab中" gives 1 + 1 + 2 = 4; for
        // "abc\n中" each line restarts at zero and the widest line, 3, is returned.
        line += c.unicode() >= 0x2E80 ? 2 : 1;
        n = std::max(n, line);
    }
    return n;
}

// ---------------------------------------------------------------- compiled template

struct TCompiledItem {
    // Points into the template, which must outlive the renderer.
    const TReportItem* Item = nullptr;
    TTemplateText Text; // Text: its text; Barcode: its data
};

// A template band with its text items parsed once up front, so layout and emitting can evaluate
// them repeatedly without parsing again.
struct TCompiledBand {
    const TReportBand* Band = nullptr;
    std::vector<TCompiledItem> Items;
    // Set only for group headers with a non-empty condition; otherwise it stays default and
    // GroupKey treats it as not Ok.
    TExpression Condition;
};

struct TTableColumn {
    const TField* Field = nullptr; // nullptr: the row-number column
    QString Caption;
    // Left is in millimetres from the left content margin; the columns are laid side by side, so
    // each Left is the sum of the widths before it.
    double Left = 0;
    double Width = 0;
    THAlign Align = THAlign::Left;
    bool Sum = false;
    // Sum over every record of the data set, computed once in MakeTable, not per page.
    double Total = 0;
};

// Precomputed geometry of one table band; placements refer to it by index into m_tables.
struct TTableLayout {
    const TCompiledBand* Band = nullptr;
    TDataSet* DataSet = nullptr;
    // Used as the key into TEvalState::Rows, so expressions can read the current record of this
    // data set.
    QString Key; // data set name, lower case
    QList<TTableColumn> Columns;
    TFontSpec Font;
    TFontSpec HeaderFont;
    bool HasSums = false;
    // Millimetres; starts at the band's HeaderHeight and may grow for two-line captions.
    double HeaderHeight = 0;
};

// One positioned piece of a page: a whole band, or one header, data or sums row of a table, with
// the evaluation state it is drawn with.
struct TPlaced {
    enum Kind { BandPart, TableHeader, TableRow, TableSums };
    Kind Type = BandPart;
    const TCompiledBand* Band = nullptr;
    // An index, because m_tables grows as later tables are laid out and a pointer into the vector
    // could be invalidated.
    int Table = -1; // index into the table layouts
    int Row = -1;
    TEvalState State;
    double Y = 0;
    double Height = 0;
};

struct TPageLayout {
    std::vector<TPlaced> Placed;
    // Paper height of this page; larger than the paper only for continuous pages that grew.
    double Height = 0; // mm
};

// Fallback rule for which table columns get a sum when none are listed: only Float and Currency
// fields, and not those whose names contain "Price" or "Rate", case-insensitively.
bool IsSumCandidate(const TField* f)
{
    if (f->Kind() != TFieldKind::Float && f->Kind() != TFieldKind::Currency)
        return false;
    const QString n = f->FieldName();
    return !n.contains(QStringLiteral("Price"), Qt::CaseInsensitive) && !n.contains(QStringLiteral("Rate"), Qt::CaseInsensitive);
}

// The natural width of a column in half-width characters: its widest text among the first
// rows, or its caption when that is wider.
double ColumnUnits(const TField* f, const TDataSet* ds, const QString& caption)
{
    int units = TextUnits(caption);
    // Only the first 300 records are sampled, which bounds the cost on large data sets at the risk
    // of a wider value further down.
    const int rows = std::min(ds->RecordCount(), 300);
    for (int r = 0; r < rows; ++r)
        units = std::max(units, TextUnits(f->FormatValue(ds->ValueAt(r, f->Index()))));
    // One unit of slack is added, then the result is clamped; a 4-unit caption whose widest value
    // "12345.67" has 8 units gives 9, and an empty column still gets 4.
    return std::clamp(units + 1.0, 4.0, 40.0);
}

// ---------------------------------------------------------------- layout

class TRenderer {
public:
    // Compiles every band and item once; m_now is captured here so that every date expression on
    // every page sees the same moment.
    TRenderer(const TReport& report, const TReportData& data) : m_page(report.Page), m_data(data)
    {
        m_now = QDateTime::currentDateTime();
        for (const auto& b : report.Bands) {
            TCompiledBand cb;
            cb.Band = b.get();
            for (const auto& item : b->Items) {
                TCompiledItem ci;
                ci.Item = item.get();
                // Text items compile their text and barcode items their data; other item kinds
                // keep an empty TTemplateText.
                if (auto* t = dynamic_cast<const TTextItem*>(item.get()))
                    ci.Text = TTemplateText(t->Text);
                else if (auto* bc = dynamic_cast<const TBarcodeItem*>(item.get()))
                    ci.Text = TTemplateText(bc->Data);
                cb.Items.push_back(std::move(ci));
            }
            if (b->Kind == TBandKind::GroupHeader && !b->Condition.trimmed().isEmpty())
                cb.Condition = TExpression(b->Condition);
            m_bands.push_back(std::move(cb));
        }
    }

    // Lays out all pages first, then emits primitives, because page numbers and the total page
    // count are only known after layout.
    TRenderedReport Run()
    {
        Layout();
        TRenderedReport out;
        out.Background = m_page.Background;
        out.PrintBackground = m_page.PrintBackground;
        const int total = int(m_pages.size());
        for (int i = 0; i < total; ++i) {
            TRenderedPage page;
            page.Size = QSizeF(m_page.Width(), m_pages[size_t(i)].Height);
            for (TPlaced& p : m_pages[size_t(i)].Placed) {
                // Page and TotalPages are written into each placement's state just before
                // emitting, so expressions such as page-of-pages evaluate correctly.
                p.State.Page = i + 1;
                p.State.TotalPages = total;
                Emit(p, page);
            }
            out.Pages.append(std::move(page));
        }
        // The same failing expression is reported once per row or page, so duplicates are removed
        // before returning.
        m_errors.removeDuplicates();
        out.Errors = m_errors;
        return out;
    }

private:
    // ---- states

    TEvalState BaseState() const
    {
        // A state with no current rows; used for bands outside any data section, such as titles,
        // page headers and footers.
        TEvalState s;
        s.Now = m_now;
        return s;
    }

    // ---- measuring

    double TextNeed(const TCompiledItem& ci, const TEvalState& state)
    {
        // The height a text item needs for its expanded text at its width minus the horizontal
        // gaps on both sides, plus vertical padding above and below.
        auto* t = static_cast<const TTextItem*>(ci.Item);
        const QString text = ExpandText(ci.Text, m_data, state, {t->DisplayFormat, t->HideZeros});
        return MeasureTextHeight(text, t->Font, t->Width - 2 * kTextGapMm, t->WordWrap) + 2 * kTextVGapMm;
    }

    // Returns the designed height unless the band can grow; each growable text item that needs
    // more than its design height extends the band by the difference, e.g. band 10 mm, item 5 mm
    // high needing 8 mm gives 13 mm.
    double BandHeight(const TCompiledBand& cb, const TEvalState& state)
    {
        const TReportBand& b = *cb.Band;
        double h = b.Height;
        if (!b.CanGrow)
            return h;
        for (const TCompiledItem& ci : cb.Items) {
            auto* t = dynamic_cast<const TTextItem*>(ci.Item);
            if (!t || !t->CanGrow)
                continue;
            const double need = TextNeed(ci, state);
            if (need > t->Height)
                h = std::max(h, b.Height + (t->Top + need) - (t->Top + t->Height));
        }
        return h;
    }

    // ---- pages

    bool Continuous() const { return m_page.Continuous; }

    // Page 1 reserves no footer space when the footer is not printed there; the footer is measured
    // with the base state because it has no current row.
    double FooterHeight(int pageNo)
    {
        const TCompiledBand* f = Find(TBandKind::PageFooter);
        if (!f || (pageNo == 1 && !f->Band->PrintOnFirstPage))
            return 0;
        return BandHeight(*f, BaseState());
    }

    // Returns the first band of the given kind, or nullptr; only one page header and one page
    // footer are therefore used.
    const TCompiledBand* Find(TBandKind kind) const
    {
        for (const TCompiledBand& b : m_bands)
            if (b.Band->Kind == kind)
                return &b;
        return nullptr;
    }

    // Opens a new page: resets y to the top margin and computes the limit that body content may
    // not cross, leaving room for this page's footer.
    void StartPage()
    {
        m_pages.push_back({});
        const int pageNo = int(m_pages.size());
        m_y = m_page.MarginTop;
        // Continuous pages have no limit, so PlaceBody never breaks them and the page simply
        // grows.
        m_limit = Continuous() ? std::numeric_limits<double>::max()
                               : m_page.Height() - m_page.MarginBottom - FooterHeight(pageNo);
        m_bodyOnPage = false;
        const TCompiledBand* title = Find(TBandKind::ReportTitle);
        // The report title appears on page 1 only, either above or below the page header depending
        // on TitleBeforeHeader.
        const bool titleFirst = pageNo == 1 && title && m_page.TitleBeforeHeader;
        if (titleFirst)
            PlaceTitle();
        if (const TCompiledBand* header = Find(TBandKind::PageHeader))
            if (pageNo > 1 || header->Band->PrintOnFirstPage)
                Put(MakeBand(*header, BaseState()));
        if (pageNo == 1 && title && !m_page.TitleBeforeHeader)
            PlaceTitle();
        // Repeaters run in the order they were pushed, so outer column and group headers are
        // reprinted before the headers of an inner table.
        for (const auto& again : m_repeaters)
            again();
    }

    // Every ReportTitle band is placed, not only the first, and each counts as page content so
    // that later body bands may break the page after it.
    void PlaceTitle()
    {
        for (const TCompiledBand& b : m_bands)
            if (b.Band->Kind == TBandKind::ReportTitle) {
                Put(MakeBand(b, BaseState()));
                m_bodyOnPage = true;
            }
    }

    // Closes the current page: the footer is pinned to the bottom margin instead of following the
    // content, and the page height is fixed.
    void FinishPage()
    {
        TPageLayout& page = m_pages.back();
        const int pageNo = int(m_pages.size());
        const TCompiledBand* footer = Find(TBandKind::PageFooter);
        double bottom = m_y;
        if (footer && (pageNo > 1 || footer->Band->PrintOnFirstPage)) {
            TPlaced p = MakeBand(*footer, BaseState());
            // at the bottom of the paper; a continuous page that grew past it ends with the footer
            const double atBottom = m_page.Height() - m_page.MarginBottom - p.Height;
            // On a continuous page the footer follows the content when the content already ran
            // past the paper's bottom, so they never overlap.
            p.Y = Continuous() ? std::max(m_y, atBottom) : atBottom;
            page.Placed.push_back(p);
            bottom = p.Y + p.Height;
        }
        // A continuous page is at least one paper tall and otherwise as tall as its content plus
        // the bottom margin.
        page.Height = Continuous() ? std::max(m_page.Height(), bottom + m_page.MarginBottom) : m_page.Height();
    }

    // FinishPage must run first, since it uses the page number and m_y of the page being closed.
    void NewPage()
    {
        FinishPage();
        StartPage();
    }

    // Measures the band for the given state, so a growable band's height depends on the record it
    // shows.
    TPlaced MakeBand(const TCompiledBand& cb, const TEvalState& state)
    {
        TPlaced p;
        p.Type = TPlaced::BandPart;
        p.Band = &cb;
        p.State = state;
        p.Height = BandHeight(cb, state);
        return p;
    }

    // Places without any page check; used for headers that must stay with what follows, and by
    // repeaters while a page is being started.
    void Put(TPlaced p)
    {
        p.Y = m_y;
        m_y += p.Height;
        m_pages.back().Placed.push_back(std::move(p));
    }

    // Places body content, breaking the page first when it does not fit (and keeping `keep`
    // more millimetres free for what must stay with it).
    void PlaceBody(TPlaced p, double keep = 0, bool forceBreak = false)
    {
        // No break happens on a page that has no body content yet, so a band taller than the page
        // is placed anyway instead of producing endless empty pages.
        if (!Continuous() && m_bodyOnPage && (forceBreak || m_y + p.Height + keep > m_limit + kEpsilon))
            NewPage();
        Put(std::move(p));
        m_bodyOnPage = true;
    }

    // Places repeated headers: they may start a page but do not count as its content.
    void PlaceHeader(TPlaced p, double keep)
    {
        // Unlike PlaceBody this leaves m_bodyOnPage unchanged, so a header alone on a page does
        // not allow the next body band to break again.
        if (!Continuous() && m_bodyOnPage && m_y + p.Height + keep > m_limit + kEpsilon)
            NewPage();
        Put(std::move(p));
    }

    // ---- structure

    void Layout()
    {
        StartPage();
        std::vector<const TCompiledBand*> body;
        // Title, page header, page footer and summary bands are handled by page setup and by the
        // final summary loop, so they are left out of the body list.
        for (const TCompiledBand& b : m_bands) {
            switch (b.Band->Kind) {
            case TBandKind::ReportTitle:
            case TBandKind::PageHeader:
            case TBandKind::PageFooter:
            case TBandKind::Summary:
                break;
            default:
                body.push_back(&b);
            }
        }
        size_t i = 0;
        while (i < body.size()) {
            std::vector<const TCompiledBand*> columnHeaders, groupHeaders, groupFooters, dataFooters;
            size_t j = i;
            // Collects the headers that precede a possible master data band; for example
            // ColumnHeader, GroupHeader, MasterData, GroupFooter becomes one section.
            while (j < body.size() && (body[j]->Band->Kind == TBandKind::ColumnHeader || body[j]->Band->Kind == TBandKind::GroupHeader)) {
                (body[j]->Band->Kind == TBandKind::ColumnHeader ? columnHeaders : groupHeaders).push_back(body[j]);
                ++j;
            }
            if (j < body.size() && body[j]->Band->Kind == TBandKind::MasterData) {
                const TCompiledBand* master = body[j++];
                while (j < body.size() && (body[j]->Band->Kind == TBandKind::GroupFooter || body[j]->Band->Kind == TBandKind::DataFooter)) {
                    (body[j]->Band->Kind == TBandKind::GroupFooter ? groupFooters : dataFooters).push_back(body[j]);
                    ++j;
                }
                Section(columnHeaders, groupHeaders, *master, groupFooters, dataFooters);
                i = j;
                continue;
            }
            // headers without a data band print once, as plain bands
            for (size_t k = i; k < j; ++k)
                PlainBand(*body[k]);
            if (j < body.size()) {
                if (body[j]->Band->Kind == TBandKind::Table)
                    Table(*body[j]);
                else
                    PlainBand(*body[j]);
                ++j;
            }
            i = j;
        }
        // Summary bands go after all body content and before the last page's footer, whatever
        // their position in the template.
        for (const TCompiledBand& b : m_bands)
            if (b.Band->Kind == TBandKind::Summary)
                PlainBand(b);
        FinishPage();
    }

    // A band without data prints once; StartNewPage forces a break only when the page already has
    // body content.
    void PlainBand(const TCompiledBand& b)
    {
        PlaceBody(MakeBand(b, BaseState()), 0, b.Band->StartNewPage);
    }

    // Returns the formatted condition value for the given row; with no condition, or when it fails
    // to parse or evaluate, the key is empty, so all rows fall into one group and the error is
    // recorded with the condition text.
    QString GroupKey(const TCompiledBand& g, const TEvalState& state)
    {
        if (!g.Condition.Ok()) {
            if (!g.Band->Condition.trimmed().isEmpty())
                m_errors << QStringLiteral("[%1]: %2").arg(g.Band->Condition, g.Condition.Error());
            return {};
        }
        try {
            return FormatExprValue(g.Condition.Evaluate(m_data, state));
        } catch (const EqdError& e) {
            m_errors << QStringLiteral("[%1]: %2").arg(g.Band->Condition, e.Message());
            return {};
        }
    }

    // Prints one master-data section: column headers, then for each record the group headers whose
    // key changed, the record band, and the footers of groups that end before the next record.
    void Section(const std::vector<const TCompiledBand*>& columnHeaders, const std::vector<const TCompiledBand*>& groupHeaders,
                 const TCompiledBand& master, const std::vector<const TCompiledBand*>& groupFooters,
                 const std::vector<const TCompiledBand*>& dataFooters)
    {
        const QString dsName = master.Band->DataSet.trimmed();
        TDataSet* ds = dsName.isEmpty() ? nullptr : m_data.FindDataSet(dsName);
        // A named data set that is missing skips the whole section, headers and footers included;
        // with no data set named the master band prints once.
        if (!dsName.isEmpty() && !ds)
            return;
        const QString key = dsName.toLower();
        const int rows = ds ? ds->RecordCount() : 1;
        const int levels = int(groupHeaders.size());

        // Each state marks the data set's current record and a 1-based line number, which is set
        // even when there is no data set.
        auto stateAt = [&](int row) {
            TEvalState s = BaseState();
            if (ds)
                s.Rows[key] = row;
            s.Line = row + 1;
            return s;
        };

        // group keys of every row, and where each group ends
        std::vector<QStringList> keys(static_cast<size_t>(rows));
        // Keys for every row and level are computed up front so that groupEnd can look ahead for
        // where a group stops.
        if (levels > 0)
            for (int r = 0; r < rows; ++r)
                for (int l = 0; l < levels; ++l)
                    keys[size_t(r)] << GroupKey(*groupHeaders[size_t(l)], stateAt(r));
        // Returns the first row after start whose keys up to this level differ; with outer keys A,
        // A, B, groupEnd(0, 0) is 2.
        auto groupEnd = [&](int level, int start) {
            int r = start + 1;
            while (r < rows && keys[size_t(r)].mid(0, level + 1) == keys[size_t(start)].mid(0, level + 1))
                ++r;
            return r;
        };
        // footer k closes the innermost-but-k group
        auto footerOf = [&](int level) -> const TCompiledBand* {
            const int k = levels - 1 - level;
            return k >= 0 && k < int(groupFooters.size()) ? groupFooters[size_t(k)] : nullptr;
        };

        // Measured once and used as the space to keep below headers, so a header is not left alone
        // at the bottom of a page.
        const double firstRow = rows > 0 ? BandHeight(master, stateAt(0)) : 0;
        int current = 0;
        int opened = 0; // group levels whose header is on paper
        std::vector<int> groupStart(size_t(levels), 0);

        // column headers: before the first row, again on every new page
        double headerTotal = 0;
        // Only the first header can break the page; it keeps the remaining header heights plus the
        // first row free, and the later headers follow with Put so they stay with it.
        for (const TCompiledBand* h : columnHeaders)
            headerTotal += BandHeight(*h, stateAt(0));
        double keep = headerTotal + firstRow;
        for (const TCompiledBand* h : columnHeaders) {
            TPlaced p = MakeBand(*h, stateAt(0));
            keep -= p.Height;
            if (h == columnHeaders.front())
                PlaceBody(p, keep, h->Band->StartNewPage);
            else
                Put(p);
        }
        // Registered after the first placement so the headers are not doubled on the first page;
        // key is copied, and the references stay valid because the repeater is removed before
        // Section returns.
        m_repeaters.push_back([&, key]() {
            for (const TCompiledBand* h : columnHeaders)
                if (h->Band->ReprintOnNewPage)
                    Put(MakeBand(*h, stateAt(current)));
            // Only open group levels are reprinted, each with the row range of its current group
            // so that aggregates match the first printing.
            for (int l = 0; l < opened; ++l)
                if (groupHeaders[size_t(l)]->Band->ReprintOnNewPage) {
                    TEvalState s = stateAt(current);
                    if (ds)
                        s.Ranges[key] = qMakePair(groupStart[size_t(l)], groupEnd(l, groupStart[size_t(l)]));
                    Put(MakeBand(*groupHeaders[size_t(l)], s));
                }
        });

        // Closes groups from the innermost level outward, each footer getting the state of the
        // group's last row and its range [start, endRow); afterwards opened equals fromLevel.
        auto closeGroups = [&](int fromLevel, int endRow) {
            for (int l = levels - 1; l >= fromLevel; --l) {
                if (const TCompiledBand* f = footerOf(l)) {
                    TEvalState s = stateAt(endRow - 1);
                    if (ds)
                        s.Ranges[key] = qMakePair(groupStart[size_t(l)], endRow);
                    PlaceBody(MakeBand(*f, s), 0, f->Band->StartNewPage);
                }
                opened = l;
            }
        };

        for (int r = 0; r < rows; ++r) {
            current = r;
            // changed is the outermost level whose key differs from the previous row, or levels
            // when none does; rows r-1 [A, X] and r [A, Y] give 1, so only the inner group closes
            // and reopens.
            int changed = r == 0 ? 0 : levels;
            if (r > 0)
                for (int l = 0; l < levels; ++l)
                    if (keys[size_t(r)][l] != keys[size_t(r - 1)][l]) {
                        changed = l;
                        break;
                    }
            if (r > 0 && changed < levels) {
                // current points at the previous row while footers are placed, so a page break
                // during closing reprints headers for the group that is ending.
                current = r - 1;
                closeGroups(changed, r);
                current = r;
            }
            for (int l = changed; l < levels; ++l) {
                groupStart[size_t(l)] = r;
                opened = l;
                TEvalState s = stateAt(r);
                if (ds)
                    s.Ranges[key] = qMakePair(r, groupEnd(l, r));
                const TCompiledBand* g = groupHeaders[size_t(l)];
                // Each opened group header keeps room for one row, measured on the first row.
                PlaceBody(MakeBand(*g, s), firstRow, g->Band->StartNewPage);
                opened = l + 1;
            }
            // StartNewPage on the master band breaks before every record except the first, which
            // follows its headers.
            PlaceBody(MakeBand(master, stateAt(r)), 0, master.Band->StartNewPage && r > 0);
        }
        if (rows > 0 && levels > 0)
            closeGroups(0, rows);
        // Data footers get the last record's state, or row 0 when the set is empty.
        for (const TCompiledBand* f : dataFooters)
            PlaceBody(MakeBand(*f, stateAt(std::max(0, rows - 1))), 0, f->Band->StartNewPage);
        m_repeaters.pop_back();
    }

    // ---- table bands

    TTableLayout MakeTable(const TCompiledBand& cb, TDataSet* ds)
    {
        const TReportBand& b = *cb.Band;
        TTableLayout t;
        t.Band = &cb;
        t.DataSet = ds;
        t.Key = b.DataSet.trimmed().toLower();
        QList<const TField*> fields;
        // Names listed in Columns that the data set does not have are skipped; if none match,
        // every visible non-blob field is used in data set order.
        for (const QString& name : SplitNames(b.Columns))
            if (const TField* f = ds->FindField(name))
                fields << f;
        if (fields.isEmpty())
            for (const TField* f : ds->Fields())
                if (f->Visible && f->Kind() != TFieldKind::Blob)
                    fields << f;
        QStringList sumNames = SplitNames(b.SumColumns);
        QList<double> units;
        // The row-number column has no field and a fixed width of 5 units.
        if (b.ShowRowNumbers) {
            TTableColumn c;
            c.Caption = QStringLiteral("序号");
            c.Align = THAlign::Center;
            t.Columns << c;
            units << 5;
        }
        for (const TField* f : fields) {
            TTableColumn c;
            c.Field = f;
            // A two-level grid title ("收入|数量") prints on two lines.
            c.Caption = QString(f->DisplayLabel).replace(u'|', u'\n');
            c.Align = f->IsNumeric() ? THAlign::Right : THAlign::Left;
            // Sums are shown only when the band enables them: for the listed columns, matched by
            // case-insensitive name, or else by IsSumCandidate.
            c.Sum = b.ShowSums && (sumNames.isEmpty() ? IsSumCandidate(f)
                                                       : std::any_of(sumNames.begin(), sumNames.end(), [&](const QString& n) {
                                                             return n.compare(f->FieldName(), Qt::CaseInsensitive) == 0;
                                                         }));
            t.HasSums = t.HasSums || c.Sum;
            t.Columns << c;
            units << ColumnUnits(f, ds, c.Caption);
        }
        const double total = std::accumulate(units.begin(), units.end(), 0.0);
        const double width = m_page.ContentWidth();
        // With a content width of 180 mm and 60 units in all, each unit is 3 mm; a table with no
        // columns gets 0.
        const double perUnit = total > 0 ? width / total : 0;
        double x = 0;
        for (int i = 0; i < t.Columns.size(); ++i) {
            t.Columns[i].Left = x;
            t.Columns[i].Width = units[i] * perUnit;
            x += t.Columns[i].Width;
        }
        // shrink the fonts when the columns are narrow (a half-width character of 1 pt is 0.176 mm)
        t.Font = b.Font;
        t.HeaderFont = b.HeaderFont;
        // Font size is capped at (perUnit − 0.15) / 0.19 points but never below 6; 3 mm per unit
        // allows 15 pt, 1.5 mm per unit about 7.1 pt.
        const double fit = std::max(6.0, (perUnit - 0.15) / 0.19);
        t.Font.Size = std::min(t.Font.Size, fit);
        t.HeaderFont.Size = std::min(t.HeaderFont.Size, fit);
        t.HeaderHeight = b.HeaderHeight;
        // Header height grows only for captions split into two lines, and only when the table has
        // a header at all.
        if (b.HeaderHeight > 0)
            for (const TTableColumn& c : t.Columns)
                if (c.Caption.contains(u'\n'))
                    t.HeaderHeight = std::max(t.HeaderHeight, MeasureTextHeight(c.Caption, t.HeaderFont, c.Width - 2 * kCellGapMm, true) +
                                                                   2 * kTextVGapMm);
        if (t.HasSums)
            for (TTableColumn& c : t.Columns)
                if (c.Sum)
                    for (int r = 0; r < ds->RecordCount(); ++r) {
                        const QVariant v = ds->ValueAt(r, c.Field->Index());
                        if (!v.isNull())
                            c.Total += v.toDouble();
                    }
        return t;
    }

    // The row-number column shows the 1-based row; other cells use the field's own formatting.
    QString CellText(const TTableLayout& t, const TTableColumn& c, int row) const
    {
        if (!c.Field)
            return QString::number(row + 1);
        return c.Field->FormatValue(t.DataSet->ValueAt(row, c.Field->Index()));
    }

    // Fixed-height rows use the band height; growable rows take the tallest cell, each wrapped at
    // its column width minus the cell gaps.
    double RowHeight(const TTableLayout& t, int row)
    {
        const TReportBand& b = *t.Band->Band;
        if (!b.CanGrow)
            return b.Height;
        double h = b.Height;
        for (const TTableColumn& c : t.Columns)
            h = std::max(h, MeasureTextHeight(CellText(t, c, row), t.Font, c.Width - 2 * kCellGapMm, true) + 2 * kTextVGapMm);
        return h;
    }

    // Places a table: its header, every record as its own row, then an optional sums row, with the
    // header reprinted on each new page when the table has one.
    void Table(const TCompiledBand& cb)
    {
        const TReportBand& b = *cb.Band;
        TDataSet* ds = m_data.FindDataSet(b.DataSet.trimmed());
        // An unknown data set prints nothing for this band.
        if (!ds)
            return;
        m_tables.push_back(MakeTable(cb, ds));
        const int index = int(m_tables.size()) - 1;
        // This reference stays valid because nothing appends to m_tables until this function
        // returns.
        const TTableLayout& t = m_tables.back();
        const int rows = ds->RecordCount();
        int current = 0;
        auto stateAt = [&](int row) {
            TEvalState s = BaseState();
            s.Rows[t.Key] = row;
            s.Line = row + 1;
            return s;
        };
        auto header = [&]() {
            TPlaced p;
            p.Type = TPlaced::TableHeader;
            p.Table = index;
            p.State = stateAt(current);
            p.Height = t.HeaderHeight;
            return p;
        };
        const double firstRow = rows > 0 ? RowHeight(t, 0) : 0;
        // The first header keeps the first row's height free so it is not orphaned; the repeater
        // is pushed afterwards so page 1 does not show it twice.
        if (b.HeaderHeight > 0)
            PlaceBody(header(), firstRow, b.StartNewPage);
        if (b.HeaderHeight > 0)
            m_repeaters.push_back([&]() { Put(header()); });
        for (int r = 0; r < rows; ++r) {
            current = r;
            TPlaced p;
            p.Type = TPlaced::TableRow;
            p.Table = index;
            p.Row = r;
            p.State = stateAt(r);
            // Row 0 reuses the height already measured for the header's keep.
            p.Height = r == 0 ? firstRow : RowHeight(t, r);
            PlaceBody(p);
        }
        if (t.HasSums) {
            TPlaced p;
            p.Type = TPlaced::TableSums;
            p.Table = index;
            p.State = stateAt(std::max(0, rows - 1));
            // The sums row uses the band's designed height and is not measured.
            p.Height = b.Height;
            PlaceBody(p);
        }
        if (b.HeaderHeight > 0)
            m_repeaters.pop_back();
    }

    // ---- drawing

    void Emit(const TPlaced& p, TRenderedPage& page)
    {
        // Band parts carry their own items; every other placement kind is drawn from a table
        // layout.
        if (p.Type == TPlaced::BandPart)
            EmitBand(p, page);
        else
            EmitTable(p, page);
    }

    // Decoded images are cached per item, so a picture in a repeated band is decoded once; a
    // failed decode is cached as a null image too.
    QImage Picture(const TPictureItem* item)
    {
        auto it = m_pictures.find(item);
        if (it != m_pictures.end())
            return it->second;
        QImage img;
        img.loadFromData(item->Image);
        m_pictures[item] = img;
        return img;
    }

    void EmitBand(const TPlaced& p, TRenderedPage& page)
    {
        const TCompiledBand& cb = *p.Band;
        const double x0 = m_page.MarginLeft;
        // How much taller the placed band is than its design; items with StretchToBand are
        // lengthened by the same amount.
        const double grow = p.Height - cb.Band->Height;
        for (const TCompiledItem& ci : cb.Items) {
            const TReportItem* item = ci.Item;
            QRectF r(x0 + item->Left, p.Y + item->Top, item->Width, item->Height);
            if (item->StretchToBand && grow > 0)
                r.setHeight(r.height() + grow);
            TPrimitive prim;
            prim.Printable = item->Printable;
            switch (item->Kind()) {
            case TItemKind::Text: {
                auto* t = static_cast<const TTextItem*>(item);
                prim.Type = TPrimitiveKind::Text;
                prim.String = ExpandText(ci.Text, m_data, p.State, {t->DisplayFormat, t->HideZeros}, &m_errors);
                // Text is measured again here because the band may have grown for another item,
                // and this item's own rectangle must still fit its text.
                if (t->CanGrow && cb.Band->CanGrow) {
                    const double need = MeasureTextHeight(prim.String, t->Font, t->Width - 2 * kTextGapMm, t->WordWrap) + 2 * kTextVGapMm;
                    r.setHeight(std::max(r.height(), need));
                }
                prim.Rect = r;
                prim.Font = t->Font;
                prim.HAlign = t->HAlign;
                prim.VAlign = t->VAlign;
                prim.WordWrap = t->WordWrap;
                prim.Color = t->TextColor;
                prim.Fill = t->Fill;
                prim.Frame = t->Frame;
                break;
            }
            case TItemKind::Line: {
                auto* l = static_cast<const TLineItem*>(item);
                prim.Type = TPrimitiveKind::Line;
                prim.Line = QLineF(r.topLeft(), r.bottomRight());
                prim.Rect = r;
                prim.LineWidth = l->LineWidth;
                prim.Color = l->Color;
                prim.Style = l->Style;
                break;
            }
            case TItemKind::Rect: {
                auto* rc = static_cast<const TRectItem*>(item);
                prim.Type = TPrimitiveKind::Rect;
                prim.Rect = r;
                prim.LineWidth = rc->LineWidth;
                prim.Color = rc->Color;
                prim.Fill = rc->Fill;
                prim.Radius = rc->Radius;
                break;
            }
            case TItemKind::Picture: {
                auto* pic = static_cast<const TPictureItem*>(item);
                prim.Type = TPrimitiveKind::Image;
                prim.Rect = r;
                prim.Picture = Picture(pic);
                prim.KeepAspect = pic->KeepAspect;
                // An image that cannot be decoded is skipped without any primitive.
                if (prim.Picture.isNull())
                    continue;
                break;
            }
            case TItemKind::Barcode: {
                auto* bc = static_cast<const TBarcodeItem*>(item);
                const QString data = ExpandText(ci.Text, m_data, p.State, {}, &m_errors);
                prim.Rect = r;
                // Empty barcode data produces no primitive and no error.
                if (data.isEmpty())
                    continue;
                QString error;
                // Type, text flag and data identify the symbol; a failed encoding is cached as a
                // null pointer too, so its error is reported once per key.
                const QString cacheKey = QString::number(int(bc->Type)) + u'|' + (bc->ShowText ? u'1' : u'0') + u'|' + data;
                auto it = m_barcodes.find(cacheKey);
                std::shared_ptr<const TBarcodeShape> shape;
                if (it != m_barcodes.end())
                    shape = it->second;
                else {
                    shape = EncodeBarcode(bc->Type, data, bc->ShowText, &error);
                    m_barcodes[cacheKey] = shape;
                    if (!shape)
                        m_errors << QStringLiteral("%1: 条码\"%2\"无法生成: %3").arg(item->Name, data, error);
                }
                // A failed barcode is drawn as a small red framed text in its place so the problem
                // shows on paper.
                if (!shape) {
                    prim.Type = TPrimitiveKind::Text;
                    prim.String = QStringLiteral("条码错误");
                    prim.HAlign = THAlign::Center;
                    prim.Color = Qt::red;
                    prim.Frame = TFrame::All(0.1);
                    prim.Frame.Color = Qt::red;
                    prim.Font.Size = 7;
                } else {
                    prim.Type = TPrimitiveKind::Barcode;
                    prim.Symbol = shape;
                }
                break;
            }
            }
            page.Items.append(std::move(prim));
        }
    }

    void EmitTable(const TPlaced& p, TRenderedPage& page)
    {
        // Every table cell is drawn with the same frame; a grid width of zero or less gives no
        // frame.
        const TTableLayout& t = m_tables[size_t(p.Table)];
        const TReportBand& b = *t.Band->Band;
        const double x0 = m_page.MarginLeft;
        TFrame frame = TFrame::All(b.GridWidth);
        if (b.GridWidth <= 0)
            frame = TFrame();
        auto cell = [&](const TTableColumn& c, const QString& text, const TFontSpec& font, THAlign align, bool wrap, QColor fill) {
            TPrimitive prim;
            prim.Type = TPrimitiveKind::Text;
            // Each cell spans its column and the full height of the placed row.
            prim.Rect = QRectF(x0 + c.Left, p.Y, c.Width, p.Height);
            prim.Gap = kCellGapMm;
            prim.String = text;
            prim.Font = font;
            prim.HAlign = align;
            prim.VAlign = TVAlign::Center;
            prim.WordWrap = wrap;
            prim.Fill = fill;
            prim.Frame = frame;
            page.Items.append(std::move(prim));
        };
        switch (p.Type) {
        case TPlaced::TableHeader:
            for (const TTableColumn& c : t.Columns)
                cell(c, c.Caption, t.HeaderFont, THAlign::Center, true, b.HeaderFill);
            break;
        case TPlaced::TableRow:
            for (const TTableColumn& c : t.Columns)
                cell(c, CellText(t, c, p.Row), t.Font, c.Align, b.CanGrow, Qt::transparent);
            break;
        case TPlaced::TableSums: {
            bool captionShown = false;
            for (const TTableColumn& c : t.Columns) {
                QString text;
                if (c.Sum)
                    text = c.Field->FormatValue(c.Total);
                else if (!captionShown) {
                    text = b.SumsCaption;
                    captionShown = true;
                }
                TFontSpec font = t.Font;
                font.Bold = true;
                cell(c, text, font, c.Sum ? THAlign::Right : THAlign::Center, false, Qt::transparent);
            }
            break;
        }
        default:
            break;
        }
    }

    const TReportPage& m_page;
    const TReportData& m_data;
    QDateTime m_now;
    std::vector<TCompiledBand> m_bands;
    std::vector<TTableLayout> m_tables;
    std::vector<TPageLayout> m_pages;
    std::vector<std::function<void()>> m_repeaters;
    double m_y = 0;
    double m_limit = 0;
    bool m_bodyOnPage = false;
    QStringList m_errors;
    std::map<const TPictureItem*, QImage> m_pictures;
    std::map<QString, std::shared_ptr<const TBarcodeShape>> m_barcodes;
};

// ---------------------------------------------------------------- painting helpers

QPen MakePen(const QColor& color, double widthMm, double pxPerMm, TLineStyle style = TLineStyle::Solid)
{
    QPen pen(color);
    // Width is converted from millimetres to pixels and kept at least 0.8 px, so hairlines stay
    // visible on screen; flat caps end lines exactly at their points.
    pen.setWidthF(std::max(widthMm * pxPerMm, 0.8));
    pen.setCapStyle(Qt::FlatCap);
    switch (style) {
    case TLineStyle::Solid:
        pen.setStyle(Qt::SolidLine);
        break;
    case TLineStyle::Dash:
        pen.setStyle(Qt::DashLine);
        break;
    case TLineStyle::Dot:
        pen.setStyle(Qt::DotLine);
        break;
    }
    return pen;
}

// Draws only the enabled sides of the frame, each as a separate line with the frame's width and
// colour.
void PaintFrame(QPainter& p, const QRectF& r, const TFrame& f, double s)
{
    if (!f.Any())
        return;
    p.setPen(MakePen(f.Color, f.Width, s));
    if (f.Top)
        p.drawLine(r.topLeft(), r.topRight());
    if (f.Bottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
    if (f.Left)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (f.Right)
        p.drawLine(r.topRight(), r.bottomRight());
}

// Scales a symbol from its own units into the item rectangle; square symbols keep one scale and
// are centred, linear codes stretch to fill on each axis.
void PaintBarcode(QPainter& p, const QRectF& r, const TBarcodeShape& shape, bool square)
{
    if (shape.Size.isEmpty())
        return;
    double sx = r.width() / shape.Size.width();
    double sy = r.height() / shape.Size.height();
    QPointF origin = r.topLeft();
    if (square) {
        const double s = std::min(sx, sy);
        origin += QPointF((r.width() - shape.Size.width() * s) / 2, (r.height() - shape.Size.height() * s) / 2);
        sx = sy = s;
    }
    p.save();
    // Antialiasing is turned off for the bars so their edges stay sharp for scanners.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (const QRectF& bar : shape.Bars)
        p.drawRect(QRectF(origin.x() + bar.x() * sx, origin.y() + bar.y() * sy, bar.width() * sx, bar.height() * sy));
    p.restore();
    if (shape.Labels.isEmpty())
        return;
    p.save();
    p.setPen(Qt::black);
    for (const TBarcodeShape::Label& l : shape.Labels) {
        QFont font;
        font.setFamilies(ReportFontFamilies());
        font.setHintingPreference(QFont::PreferNoHinting);
        // Label size follows the horizontal scale and is at least 1 px.
        font.setPixelSize(std::max(1, int(std::lround(l.FontSize * sx))));
        p.setFont(font);
        const QFontMetricsF fm(font, p.device());
        const double w = fm.horizontalAdvance(l.Text);
        double x = origin.x() + l.Pos.x() * sx;
        // Label alignment 0 centres the text on its position and 2 ends it there; any other value
        // starts the text at the position.
        if (l.HAlign == 0)
            x -= w / 2;
        else if (l.HAlign == 2)
            x -= w;
        p.drawText(QPointF(x, origin.y() + l.Pos.y() * sy), l.Text);
    }
    p.restore();
}

} // namespace

// ---------------------------------------------------------------- public

QStringList TRenderedPage::Texts() const
{
    // Collects the strings of the text primitives on the page, in drawing order.
    QStringList out;
    for (const TPrimitive& p : Items)
        if (p.Type == TPrimitiveKind::Text)
            out << p.String;
    return out;
}

// A renderer is built and used for one report only.
TRenderedReport RenderReport(const TReport& report, const TReportData& data) { return TRenderer(report, data).Run(); }

// Builds a QFont that renders at the template's physical size on a device with the given pixels
// per millimetre, regardless of the device's logical dpi.
QFont MakeFont(const TFontSpec& font, double pxPerMm, double logicalDpi)
{
    QFont f;
    QStringList families = ReportFontFamilies();
    if (!font.Family.isEmpty())
        families.prepend(font.Family);
    f.setFamilies(families);
    f.setHintingPreference(QFont::PreferNoHinting);
    // font.Size points must come out as font.Size/72 inch at pxPerMm, whatever the device thinks.
    f.setPointSizeF(std::max(0.5, font.Size * pxPerMm * 25.4 / logicalDpi));
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    f.setUnderline(font.Underline);
    return f;
}

// Returns the height in millimetres of the text laid out at the given width on the measuring
// device; empty text still needs one line.
double MeasureTextHeight(const QString& text, const TFontSpec& font, double widthMm, bool wrap)
{
    const double pxPerMm = kMeasureDpi / 25.4;
    const QFontMetricsF fm(MakeFont(font, pxPerMm, kMeasureDpi), &MeasureDevice());
    if (text.isEmpty())
        return fm.height() / pxPerMm;
    const int flags = wrap ? int(Qt::TextWordWrap) : 0;
    // Width is at least 1 px, and the 1e7 px height leaves the layout unbounded vertically.
    const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(1.0, widthMm * pxPerMm), 1e7), flags, text);
    return r.height() / pxPerMm;
}

// Encodes data with zint into a vector shape in symbol units; returns nullptr and fills error,
// when given, if encoding fails.
std::shared_ptr<const TBarcodeShape> EncodeBarcode(TBarcodeType type, const QString& data, bool showText, QString* error)
{
    zint_symbol* sym = ZBarcode_Create();
    if (!sym) {
        if (error)
            *error = QStringLiteral("内存不足");
        return nullptr;
    }
    switch (type) {
    case TBarcodeType::Code128:
        sym->symbology = BARCODE_CODE128;
        break;
    case TBarcodeType::Ean13:
        sym->symbology = BARCODE_EANX;
        break;
    case TBarcodeType::QrCode:
        sym->symbology = BARCODE_QRCODE;
        break;
    case TBarcodeType::Code39:
        sym->symbology = BARCODE_CODE39;
        break;
    }
    sym->input_mode = UNICODE_MODE;
    // Human-readable text is shown only for linear codes, never for QR codes.
    sym->show_hrt = showText && type != TBarcodeType::QrCode ? 1 : 0;
    sym->scale = 1;
    // the quiet zones belong to the symbol, so a scanner reads it wherever the item sits
    sym->output_options |= BARCODE_QUIET_ZONES;
    const QByteArray utf8 = data.toUtf8();
    int rc = ZBarcode_Encode(sym, reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()));
    // Results below ZINT_ERROR are warnings, so the vector buffer is still built for them.
    if (rc < ZINT_ERROR)
        rc = ZBarcode_Buffer_Vector(sym, 0);
    if (rc >= ZINT_ERROR || !sym->vector) {
        if (error)
            *error = QString::fromUtf8(sym->errtxt);
        ZBarcode_Delete(sym);
        return nullptr;
    }
    auto shape = std::make_shared<TBarcodeShape>();
    shape->Size = QSizeF(sym->vector->width, sym->vector->height);
    shape->Square = type == TBarcodeType::QrCode;
    for (zint_vector_rect* r = sym->vector->rectangles; r; r = r->next)
        if (r->colour == -1 || r->colour == 7)
            shape->Bars << QRectF(r->x, r->y, r->width, r->height);
    for (zint_vector_string* s = sym->vector->strings; s; s = s->next)
        shape->Labels << TBarcodeShape::Label{QPointF(s->x, s->y), s->fsize, s->halign,
                                              QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length)};
    ZBarcode_Delete(sym);
    return shape;
}

// Paints primitives given in millimetres at PxPerMm pixels per millimetre, shifted by Offset;
// non-printable items are skipped while printing.
void PaintPrimitives(const QList<TPrimitive>& items, QPainter& painter, const TPaintOptions& options)
{
    const double s = options.PxPerMm;
    const QPointF off = options.Offset;
    // Fonts are scaled against the device's logical dpi; 96 is assumed when the painter has no
    // device.
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    auto px = [&](const QRectF& mm) { return QRectF(off.x() + mm.x() * s, off.y() + mm.y() * s, mm.width() * s, mm.height() * s); };
    auto pt = [&](const QPointF& mm) { return QPointF(off.x() + mm.x() * s, off.y() + mm.y() * s); };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const TPrimitive& prim : items) {
        if (options.Printing && !prim.Printable)
            continue;
        const QRectF r = px(prim.Rect);
        switch (prim.Type) {
        case TPrimitiveKind::Text: {
            if (prim.Fill.alpha() > 0)
                painter.fillRect(r, prim.Fill);
            if (!prim.String.isEmpty()) {
                painter.save();
                // The clip extends half a pixel around the cell so antialiased glyph edges at the
                // border are not cut.
                painter.setClipRect(r.adjusted(-0.5, -0.5, 0.5, 0.5));
                painter.setFont(MakeFont(prim.Font, s, dpi));
                painter.setPen(prim.Color);
                // The gap only insets the text horizontally; vertical alignment uses the full cell
                // height.
                const QRectF inner = r.adjusted(prim.Gap * s, 0, -prim.Gap * s, 0);
                int flags = AlignFlags(prim.HAlign, prim.VAlign);
                if (prim.WordWrap)
                    flags |= Qt::TextWordWrap;
                painter.drawText(inner, flags, prim.String);
                painter.restore();
            }
            // The frame is drawn after the text so the lines stay on top of fill and glyphs.
            PaintFrame(painter, r, prim.Frame, s);
            break;
        }
        case TPrimitiveKind::Line:
            painter.setPen(MakePen(prim.Color, prim.LineWidth, s, prim.Style));
            painter.drawLine(pt(prim.Line.p1()), pt(prim.Line.p2()));
            break;
        case TPrimitiveKind::Rect:
            painter.setPen(prim.LineWidth > 0 ? MakePen(prim.Color, prim.LineWidth, s) : QPen(Qt::NoPen));
            painter.setBrush(prim.Fill.alpha() > 0 ? QBrush(prim.Fill) : QBrush(Qt::NoBrush));
            if (prim.Radius > 0)
                painter.drawRoundedRect(r, prim.Radius * s, prim.Radius * s);
            else
                painter.drawRect(r);
            // The brush is reset so that later frames and lines are not filled.
            painter.setBrush(Qt::NoBrush);
            break;
        case TPrimitiveKind::Image: {
            QRectF target = r;
            if (prim.KeepAspect && !prim.Picture.isNull()) {
                // With KeepAspect the image is scaled to fit inside the rectangle and centred in
                // it.
                const QSizeF size = QSizeF(prim.Picture.size()).scaled(r.size(), Qt::KeepAspectRatio);
                target = QRectF(r.x() + (r.width() - size.width()) / 2, r.y() + (r.height() - size.height()) / 2, size.width(), size.height());
            }
            painter.drawImage(target, prim.Picture);
            break;
        }
        case TPrimitiveKind::Barcode:
            if (prim.Symbol)
                PaintBarcode(painter, r, *prim.Symbol, prim.Symbol->Square);
            break;
        }
    }
    painter.restore();
}

// Out-of-range page indexes draw nothing; the background image, when present and decodable, is
// stretched over the whole page before the items.
void PaintPage(const TRenderedReport& report, int pageIndex, QPainter& painter, const TPaintOptions& options)
{
    if (pageIndex < 0 || pageIndex >= report.PageCount())
        return;
    const TRenderedPage& page = report.Pages[pageIndex];
    // When printing, the background is drawn only if the report allows it; on screen it is always
    // drawn.
    if (!report.Background.isEmpty() && (!options.Printing || report.PrintBackground)) {
        QImage bg;
        if (bg.loadFromData(report.Background)) {
            const double s = options.PxPerMm;
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawImage(QRectF(options.Offset, page.Size * s), bg);
            painter.restore();
        }
    }
    PaintPrimitives(page.Items, painter, options);
}

// Builds the design-time preview of one item: raw template text with no expansion, and
// placeholders where there is no data yet.
QList<TPrimitive> DesignPrimitives(const TReportItem& item, const QPointF& origin)
{
    TPrimitive prim;
    prim.Rect = item.Rect().translated(origin);
    prim.Printable = item.Printable;
    switch (item.Kind()) {
    case TItemKind::Text: {
        const auto& t = static_cast<const TTextItem&>(item);
        prim.Type = TPrimitiveKind::Text;
        prim.String = t.Text;
        prim.Font = t.Font;
        prim.HAlign = t.HAlign;
        prim.VAlign = t.VAlign;
        prim.WordWrap = t.WordWrap;
        prim.Color = t.TextColor;
        prim.Fill = t.Fill;
        prim.Frame = t.Frame;
        break;
    }
    case TItemKind::Line: {
        const auto& l = static_cast<const TLineItem&>(item);
        prim.Type = TPrimitiveKind::Line;
        prim.Line = QLineF(prim.Rect.topLeft(), prim.Rect.bottomRight());
        prim.LineWidth = l.LineWidth;
        prim.Color = l.Color;
        prim.Style = l.Style;
        break;
    }
    case TItemKind::Rect: {
        const auto& r = static_cast<const TRectItem&>(item);
        prim.Type = TPrimitiveKind::Rect;
        prim.LineWidth = r.LineWidth;
        prim.Color = r.Color;
        prim.Fill = r.Fill;
        prim.Radius = r.Radius;
        break;
    }
    case TItemKind::Picture: {
        const auto& p = static_cast<const TPictureItem&>(item);
        prim.Type = TPrimitiveKind::Image;
        prim.Picture.loadFromData(p.Image);
        prim.KeepAspect = p.KeepAspect;
        // A picture item without a usable image is drawn as a rectangle with the item's default
        // rectangle settings.
        if (prim.Picture.isNull())
            prim.Type = TPrimitiveKind::Rect; // no picture yet: its outline
        break;
    }
    case TItemKind::Barcode: {
        const auto& b = static_cast<const TBarcodeItem&>(item);
        // an expression has no value yet: show the symbol for a sample of the right kind
        QString data = b.Data;
        // Data that is empty or contains '[' is treated as unevaluated, and a fixed all-digit
        // sample for EAN-13 or an alphanumeric one otherwise is encoded instead.
        if (data.isEmpty() || data.contains(u'['))
            data = b.Type == TBarcodeType::Ean13 ? QStringLiteral("690123456789") : QStringLiteral("CG24050001");
        prim.Symbol = EncodeBarcode(b.Type, data, b.ShowText, nullptr);
        // A symbol that cannot be encoded falls back to a plain rectangle.
        prim.Type = prim.Symbol ? TPrimitiveKind::Barcode : TPrimitiveKind::Rect;
        break;
    }
    }
    return {prim};
}

// Renders one page to a white image at the given dpi; an A4 page 210 mm wide at 150 dpi gives 210
// × 5.906 ≈ 1240 px, and each side is at least 1 px.
QImage RenderPageImage(const TRenderedReport& report, int pageIndex, double dpi, bool printing)
{
    if (pageIndex < 0 || pageIndex >= report.PageCount())
        return {};
    const QSizeF mm = report.Pages[pageIndex].Size;
    const double s = dpi / 25.4;
    QImage img(std::max(1, int(std::lround(mm.width() * s))), std::max(1, int(std::lround(mm.height() * s))), QImage::Format_RGB32);
    // The resolution is stored in the image so that text is sized against this dpi rather than a
    // default one.
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    img.fill(Qt::white);
    QPainter p(&img);
    TPaintOptions o;
    o.PxPerMm = s;
    o.Printing = printing;
    PaintPage(report, pageIndex, p, o);
    return img;
}

// Writes all pages to a PDF at 600 dpi with zero margins, each page sized exactly to its rendered
// size, so continuous pages keep their own heights.
bool ExportPdf(const TRenderedReport& report, const QString& path, const QString& title, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (report.PageCount() == 0)
        return fail(QStringLiteral("报表没有任何页面."));
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setCreator(AppInfo::Title);
    if (!title.isEmpty())
        writer.setTitle(title);
    auto layoutOf = [](const QSizeF& mm) {
        // The page size is given in portrait orientation with the orientation set separately, so a
        // 297 × 210 mm page becomes 210 × 297 mm landscape.
        const bool landscape = mm.width() > mm.height();
        const QSizeF portrait = landscape ? mm.transposed() : mm;
        return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                           landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    };
    writer.setPageLayout(layoutOf(report.Pages[0].Size));
    QPainter painter;
    if (!painter.begin(&writer))
        return fail(QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(path)));
    TPaintOptions o;
    o.PxPerMm = writer.resolution() / 25.4;
    o.Printing = true;
    for (int i = 0; i < report.PageCount(); ++i) {
        if (i > 0) {
            // Each page's layout is set before newPage, so the new page takes that page's size.
            writer.setPageLayout(layoutOf(report.Pages[i].Size));
            writer.newPage();
        }
        PaintPage(report, i, painter, o);
    }
    // Errors writing the file may only show up when the painter ends, so the result of end is
    // checked.
    if (!painter.end())
        return fail(QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(path)));
    return true;
}

// Writes each page as an image named after path and returns the written file names; a path without
// a suffix gets png.
QStringList ExportPageImages(const TRenderedReport& report, const QString& path, double dpi)
{
    QStringList written;
    const QFileInfo fi(path);
    const QString suffix = fi.suffix().isEmpty() ? QStringLiteral("png") : fi.suffix();
    const QString stem = fi.dir().filePath(fi.completeBaseName());
    for (int i = 0; i < report.PageCount(); ++i) {
        // A single page uses the path as given; "out.png" with three pages gives out-1.png,
        // out-2.png and out-3.png.
        const QString file = report.PageCount() == 1 ? stem + u'.' + suffix : QStringLiteral("%1-%2.%3").arg(stem).arg(i + 1).arg(suffix);
        // JPEG at a quality where thin table lines and small print stay sharp
        const bool jpeg = suffix.compare(QStringLiteral("jpg"), Qt::CaseInsensitive) == 0 ||
                          suffix.compare(QStringLiteral("jpeg"), Qt::CaseInsensitive) == 0;
        // Other formats are chosen by Qt from the file suffix; the first failed save returns an
        // empty list, even if earlier pages were already written.
        if (!RenderPageImage(report, i, dpi, true).save(file, jpeg ? "JPEG" : nullptr, jpeg ? 92 : -1))
            return {};
        written << file;
    }
    return written;
}
