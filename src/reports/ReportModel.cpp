/*
 * Holds the report template model: a page, an ordered list of bands, and items inside each band,
 * all exposing their settings as named properties through static binding tables. Each binding
 * pairs a property's info with a getter, a type-checking setter and an optional predicate that
 * hides the property for some objects. Properties, Property and SetProperty all go through the
 * same table lookups, and item subclasses try their own table before falling back to the shared
 * item table. Saving walks the same visible property lists into JSON, and Parse rebuilds bands and
 * items by kind name, then replays the stored values through SetProperty. Band and item names are
 * kept unique across the whole report when added through TReport.
 */
#include "ReportModel.h"

#include "data/Errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <functional>

namespace {

// The marker written under "format" by ToBytes; Parse rejects any document whose marker differs,
// even if the rest is well-formed.
const QString kFormatName = QStringLiteral("lzjxc-report");

// ---------------------------------------------------------------- enum names

struct TNamePair {
    // Name is the form stored in JSON and used as the value of Choice properties; Caption is only
    // the text shown to the user.
    const char16_t* Name;
    const char16_t* Caption;
};

// Row order must match the enum order, because index i stands for the value E(i) in BandKindName,
// BandKindFromName and BindChoice; inserting a row in the middle would make stored names map to
// different enum values.
const TNamePair kBandKinds[] = {
    {u"ReportTitle", u"报表标题"}, {u"PageHeader", u"页眉"},     {u"ColumnHeader", u"栏头"},  {u"GroupHeader", u"分组头"},
    {u"MasterData", u"主数据"},     {u"Table", u"数据表格"},     {u"GroupFooter", u"分组尾"}, {u"DataFooter", u"数据尾"},
    {u"Summary", u"报表合计"},      {u"PageFooter", u"页脚"},
};
// Same rule as for band kinds: the index of a row is the TItemKind value it names, read by
// ItemKindName, ItemKindFromName and CreateItem.
const TNamePair kItemKinds[] = {
    {u"Text", u"文本"}, {u"Line", u"直线"}, {u"Rect", u"矩形"}, {u"Picture", u"图片"}, {u"Barcode", u"条码"},
};
// Choice tables for the alignment, line style, orientation and barcode enums; each row's index is
// the enum value it stands for, so only the Name strings end up in saved templates.
const TNamePair kHAligns[] = {{u"Left", u"左对齐"}, {u"Center", u"居中"}, {u"Right", u"右对齐"}};
const TNamePair kVAligns[] = {{u"Top", u"顶端"}, {u"Center", u"居中"}, {u"Bottom", u"底端"}};
const TNamePair kLineStyles[] = {{u"Solid", u"实线"}, {u"Dash", u"虚线"}, {u"Dot", u"点线"}};
const TNamePair kOrientations[] = {{u"Portrait", u"纵向"}, {u"Landscape", u"横向"}};
const TNamePair kBarcodeTypes[] = {{u"Code128", u"Code 128"}, {u"Ean13", u"EAN-13"}, {u"QrCode", u"QR 二维码"}, {u"Code39", u"Code 39"}};

// Builds a fresh list on each call; BandKindFromName and ItemKindFromName call it on every lookup
// rather than caching it.
template <size_t N>
QStringList Names(const TNamePair (&pairs)[N])
{
    QStringList out;
    for (const TNamePair& p : pairs)
        out << QString::fromUtf16(p.Name);
    return out;
}

// Parallel to Names: entry i of both lists belongs to the same enum value, which TPropInfo relies
// on to pair stored names with displayed captions.
template <size_t N>
QStringList Captions(const TNamePair (&pairs)[N])
{
    QStringList out;
    for (const TNamePair& p : pairs)
        out << QString::fromUtf16(p.Caption);
    return out;
}

// ---------------------------------------------------------------- property bindings

template <class T>
struct TBinding {
    // Name, caption, type and, for choices, the names and captions the value may take.
    TPropInfo Info;
    std::function<QVariant(const T&)> Get;
    // Returns false and leaves the object untouched when the value has the wrong type, so callers
    // can report or skip bad input.
    std::function<bool(T&, const QVariant&)> Set;
    // Decides per object whether the property exists at all; a hidden property is neither listed,
    // read nor written.
    std::function<bool(const T&)> Applies; // empty: always
};

// Fails for invalid or null variants and for values that do not convert, such as the string "abc";
// a QString "12.5" converts and yields 12.5.
bool ToDouble(const QVariant& v, double& out)
{
    if (!v.isValid() || v.isNull())
        return false;
    bool ok = false;
    out = v.toDouble(&ok);
    return ok;
}

// Accepts either a QColor or a string that QColor::fromString parses, such as "#ff0000"; on
// failure out keeps its old value, so the setter leaves the member unchanged.
bool ToColor(const QVariant& v, QColor& out)
{
    if (v.typeId() == QMetaType::QColor) {
        out = v.value<QColor>();
        return true;
    }
    if (v.typeId() == QMetaType::QString) {
        const QColor c = QColor::fromString(v.toString());
        if (!c.isValid())
            return false;
        out = c;
        return true;
    }
    return false;
}

template <class T>
TBinding<T> BindDouble(const QString& name, const QString& caption, double T::*m, TPropType type = TPropType::Mm)
{
    return {{name, caption, type, {}, {}},
            [m](const T& o) { return QVariant(o.*m); },
            [m](T& o, const QVariant& v) {
                double d;
                if (!ToDouble(v, d))
                    return false;
                o.*m = d;
                return true;
            },
            {}};
}

template <class T>
TBinding<T> BindBool(const QString& name, const QString& caption, bool T::*m)
{
    return {{name, caption, TPropType::Bool, {}, {}},
            [m](const T& o) { return QVariant(o.*m); },
            [m](T& o, const QVariant& v) {
                // Accepts a real bool or any value whose type can convert to int, then stores
                // toBool(); an int 0 gives false and 2 gives true.
                if (v.typeId() != QMetaType::Bool && !v.canConvert<int>())
                    return false;
                o.*m = v.toBool();
                return true;
            },
            {}};
}

template <class T>
TBinding<T> BindText(const QString& name, const QString& caption, QString T::*m, TPropType type = TPropType::Text)
{
    return {{name, caption, type, {}, {}},
            [m](const T& o) { return QVariant(o.*m); },
            [m](T& o, const QVariant& v) {
                // Only an actual QString is accepted; a number is rejected rather than turned into
                // text.
                if (v.typeId() != QMetaType::QString)
                    return false;
                o.*m = v.toString();
                return true;
            },
            {}};
}

template <class T>
TBinding<T> BindColor(const QString& name, const QString& caption, QColor T::*m)
{
    return {{name, caption, TPropType::Color, {}, {}},
            [m](const T& o) { return QVariant(o.*m); },
            [m](T& o, const QVariant& v) { return ToColor(v, o.*m); },
            {}};
}

template <class T>
TBinding<T> BindFont(const QString& name, const QString& caption, TFontSpec T::*m)
{
    return {{name, caption, TPropType::Font, {}, {}},
            [m](const T& o) { return QVariant::fromValue(o.*m); },
            [m](T& o, const QVariant& v) {
                // The variant must carry exactly the registered TFontSpec type; FromJson builds
                // fonts with QVariant::fromValue, so values read from JSON pass this check.
                if (v.typeId() != qMetaTypeId<TFontSpec>())
                    return false;
                o.*m = v.value<TFontSpec>();
                return true;
            },
            {}};
}

template <class T>
TBinding<T> BindFrame(const QString& name, const QString& caption, TFrame T::*m)
{
    return {{name, caption, TPropType::Frame, {}, {}},
            [m](const T& o) { return QVariant::fromValue(o.*m); },
            [m](T& o, const QVariant& v) {
                // As with fonts, only a variant holding a TFrame is accepted.
                if (v.typeId() != qMetaTypeId<TFrame>())
                    return false;
                o.*m = v.value<TFrame>();
                return true;
            },
            {}};
}

template <class T>
TBinding<T> BindImage(const QString& name, const QString& caption, QByteArray T::*m)
{
    return {{name, caption, TPropType::Image, {}, {}},
            [m](const T& o) { return QVariant(o.*m); },
            [m](T& o, const QVariant& v) {
                // Image bytes must come as a QByteArray; FromJson decodes the stored base64 string
                // into one before it reaches this setter.
                if (v.typeId() != QMetaType::QByteArray)
                    return false;
                o.*m = v.toByteArray();
                return true;
            },
            {}};
}

// Choice values travel as the enum's name: the getter maps the enum's integer to a name
// (names.value gives an empty string when out of range) and the setter looks the string up with
// case, so "Center" in kHAligns gives index 1 and stores E(1), while "center" is rejected.
template <class T, class E, size_t N>
TBinding<T> BindChoice(const QString& name, const QString& caption, E T::*m, const TNamePair (&pairs)[N])
{
    const QStringList names = Names(pairs);
    return {{name, caption, TPropType::Choice, names, Captions(pairs)},
            [m, names](const T& o) { return QVariant(names.value(int(o.*m))); },
            [m, names](T& o, const QVariant& v) {
                if (v.typeId() != QMetaType::QString)
                    return false;
                const int i = names.indexOf(v.toString());
                if (i < 0)
                    return false;
                o.*m = E(i);
                return true;
            },
            {}};
}

// Returns a copy of b with the predicate attached, so the same Bind helper serves both
// always-visible and conditional properties.
template <class T>
TBinding<T> When(TBinding<T> b, std::function<bool(const T&)> applies)
{
    b.Applies = std::move(applies);
    return b;
}

// Keeps table order and drops bindings whose predicate rejects this object; the property list,
// JSON writing and HasProperty all see only what this returns.
template <class T>
QList<TPropInfo> InfosOf(const std::vector<TBinding<T>>& table, const T& o)
{
    QList<TPropInfo> out;
    for (const TBinding<T>& b : table)
        if (!b.Applies || b.Applies(o))
            out << b.Info;
    return out;
}

// Stops at the first binding with that name and compares names with case; if its predicate rejects
// the object the result is nullptr without searching further, so a hidden property behaves exactly
// like an unknown one.
template <class T>
const TBinding<T>* Find(const std::vector<TBinding<T>>& table, const T& o, const QString& name)
{
    for (const TBinding<T>& b : table)
        if (b.Info.Name == name)
            return (!b.Applies || b.Applies(o)) ? &b : nullptr;
    return nullptr;
}

// found tells the caller whether this table owns the name, which the item subclass wrappers use to
// decide whether to fall back to TReportItem's table.
template <class T>
QVariant GetProp(const std::vector<TBinding<T>>& table, const T& o, const QString& name, bool& found)
{
    const TBinding<T>* b = Find(table, o, name);
    found = b != nullptr;
    return b ? b->Get(o) : QVariant();
}

// found is true even when the setter rejects the value, so a subclass wrapper returns that false
// result instead of retrying the base table.
template <class T>
bool SetProp(const std::vector<TBinding<T>>& table, T& o, const QString& name, const QVariant& v, bool& found)
{
    const TBinding<T>* b = Find(table, static_cast<const T&>(o), name);
    found = b != nullptr;
    return b && b->Set(o, v);
}

// ---------------------------------------------------------------- tables

const std::vector<TBinding<TReportItem>>& ItemTable()
{
    // Built once on first use and shared by every item; these properties are common to all item
    // kinds and are consulted after each subclass's own table.
    static const std::vector<TBinding<TReportItem>> t{
        BindText<TReportItem>(QStringLiteral("Name"), QStringLiteral("名称"), &TReportItem::Name),
        BindDouble<TReportItem>(QStringLiteral("Left"), QStringLiteral("左"), &TReportItem::Left),
        BindDouble<TReportItem>(QStringLiteral("Top"), QStringLiteral("上"), &TReportItem::Top),
        BindDouble<TReportItem>(QStringLiteral("Width"), QStringLiteral("宽"), &TReportItem::Width),
        BindDouble<TReportItem>(QStringLiteral("Height"), QStringLiteral("高"), &TReportItem::Height),
        BindBool<TReportItem>(QStringLiteral("Printable"), QStringLiteral("打印"), &TReportItem::Printable),
        BindBool<TReportItem>(QStringLiteral("StretchToBand"), QStringLiteral("随栏伸展"), &TReportItem::StretchToBand),
    };
    return t;
}

// Properties only text items have; TTextItem::Properties appends them after ItemTable's, so name,
// position and size come first in the list.
const std::vector<TBinding<TTextItem>>& TextTable()
{
    static const std::vector<TBinding<TTextItem>> t{
        BindText<TTextItem>(QStringLiteral("Text"), QStringLiteral("文本"), &TTextItem::Text, TPropType::Memo),
        BindFont<TTextItem>(QStringLiteral("Font"), QStringLiteral("字体"), &TTextItem::Font),
        BindChoice<TTextItem>(QStringLiteral("HAlign"), QStringLiteral("水平对齐"), &TTextItem::HAlign, kHAligns),
        BindChoice<TTextItem>(QStringLiteral("VAlign"), QStringLiteral("垂直对齐"), &TTextItem::VAlign, kVAligns),
        BindBool<TTextItem>(QStringLiteral("WordWrap"), QStringLiteral("自动换行"), &TTextItem::WordWrap),
        BindBool<TTextItem>(QStringLiteral("CanGrow"), QStringLiteral("自动增高"), &TTextItem::CanGrow),
        BindFrame<TTextItem>(QStringLiteral("Frame"), QStringLiteral("边框"), &TTextItem::Frame),
        BindColor<TTextItem>(QStringLiteral("TextColor"), QStringLiteral("文字颜色"), &TTextItem::TextColor),
        BindColor<TTextItem>(QStringLiteral("Fill"), QStringLiteral("背景色"), &TTextItem::Fill),
        BindText<TTextItem>(QStringLiteral("DisplayFormat"), QStringLiteral("显示格式"), &TTextItem::DisplayFormat),
        BindBool<TTextItem>(QStringLiteral("HideZeros"), QStringLiteral("零值不显示"), &TTextItem::HideZeros),
    };
    return t;
}

// Line-specific properties; Style is stored by its name from kLineStyles.
const std::vector<TBinding<TLineItem>>& LineTable()
{
    static const std::vector<TBinding<TLineItem>> t{
        BindDouble<TLineItem>(QStringLiteral("LineWidth"), QStringLiteral("线宽"), &TLineItem::LineWidth),
        BindColor<TLineItem>(QStringLiteral("Color"), QStringLiteral("颜色"), &TLineItem::Color),
        BindChoice<TLineItem>(QStringLiteral("Style"), QStringLiteral("线型"), &TLineItem::Style, kLineStyles),
    };
    return t;
}

const std::vector<TBinding<TRectItem>>& RectTable()
{
    static const std::vector<TBinding<TRectItem>> t{
        BindDouble<TRectItem>(QStringLiteral("LineWidth"), QStringLiteral("线宽"), &TRectItem::LineWidth),
        BindColor<TRectItem>(QStringLiteral("Color"), QStringLiteral("线条颜色"), &TRectItem::Color),
        BindColor<TRectItem>(QStringLiteral("Fill"), QStringLiteral("填充色"), &TRectItem::Fill),
        BindDouble<TRectItem>(QStringLiteral("Radius"), QStringLiteral("圆角"), &TRectItem::Radius),
    };
    return t;
}

const std::vector<TBinding<TPictureItem>>& PictureTable()
{
    static const std::vector<TBinding<TPictureItem>> t{
        BindImage<TPictureItem>(QStringLiteral("Image"), QStringLiteral("图片"), &TPictureItem::Image),
        BindBool<TPictureItem>(QStringLiteral("KeepAspect"), QStringLiteral("保持比例"), &TPictureItem::KeepAspect),
    };
    return t;
}

// Data uses the Expression type hint, but its setter is the same plain string check as any text
// property.
const std::vector<TBinding<TBarcodeItem>>& BarcodeTable()
{
    static const std::vector<TBinding<TBarcodeItem>> t{
        BindChoice<TBarcodeItem>(QStringLiteral("BarcodeType"), QStringLiteral("条码类型"), &TBarcodeItem::Type, kBarcodeTypes),
        BindText<TBarcodeItem>(QStringLiteral("Data"), QStringLiteral("条码内容"), &TBarcodeItem::Data, TPropType::Expression),
        BindBool<TBarcodeItem>(QStringLiteral("ShowText"), QStringLiteral("显示文字"), &TBarcodeItem::ShowText),
    };
    return t;
}

// True when the band's kind is one of the given kinds; used by the visibility predicates below.
bool IsKind(const TReportBand& b, std::initializer_list<TBandKind> kinds)
{
    for (TBandKind k : kinds)
        if (b.Kind == k)
            return true;
    return false;
}

// Predicates decide which band kinds show which properties: DataSet only on data bands, Condition
// only on group headers, StartNewPage on all but page header and footer, PrintOnFirstPage only on
// those two, ReprintOnNewPage on column and group headers, and the table settings only on Table
// bands. Hidden values stay in the band but are neither read, written nor saved.
const std::vector<TBinding<TReportBand>>& BandTable()
{
    using B = TReportBand;
    auto data = [](const B& b) { return b.IsDataBand(); };
    auto table = [](const B& b) { return b.Kind == TBandKind::Table; };
    auto pageBand = [](const B& b) { return IsKind(b, {TBandKind::PageHeader, TBandKind::PageFooter}); };
    auto repeated = [](const B& b) { return IsKind(b, {TBandKind::ColumnHeader, TBandKind::GroupHeader}); };
    auto notPage = [](const B& b) { return !IsKind(b, {TBandKind::PageHeader, TBandKind::PageFooter}); };
    static const std::vector<TBinding<B>> t{
        BindChoice<B>(QStringLiteral("Kind"), QStringLiteral("类型"), &B::Kind, kBandKinds),
        BindText<B>(QStringLiteral("Name"), QStringLiteral("名称"), &B::Name),
        BindDouble<B>(QStringLiteral("Height"), QStringLiteral("高"), &B::Height),
        When(BindText<B>(QStringLiteral("DataSet"), QStringLiteral("数据集"), &B::DataSet), std::function<bool(const B&)>(data)),
        When(BindText<B>(QStringLiteral("Condition"), QStringLiteral("分组条件"), &B::Condition, TPropType::Expression),
             std::function<bool(const B&)>([](const B& b) { return b.Kind == TBandKind::GroupHeader; })),
        BindBool<B>(QStringLiteral("CanGrow"), QStringLiteral("自动增高"), &B::CanGrow),
        When(BindBool<B>(QStringLiteral("StartNewPage"), QStringLiteral("从新页开始"), &B::StartNewPage), std::function<bool(const B&)>(notPage)),
        When(BindBool<B>(QStringLiteral("PrintOnFirstPage"), QStringLiteral("首页打印"), &B::PrintOnFirstPage), std::function<bool(const B&)>(pageBand)),
        When(BindBool<B>(QStringLiteral("ReprintOnNewPage"), QStringLiteral("每页重复"), &B::ReprintOnNewPage), std::function<bool(const B&)>(repeated)),
        When(BindText<B>(QStringLiteral("Columns"), QStringLiteral("显示字段"), &B::Columns), std::function<bool(const B&)>(table)),
        When(BindText<B>(QStringLiteral("SumColumns"), QStringLiteral("合计字段"), &B::SumColumns), std::function<bool(const B&)>(table)),
        When(BindFont<B>(QStringLiteral("Font"), QStringLiteral("字体"), &B::Font), std::function<bool(const B&)>(table)),
        When(BindFont<B>(QStringLiteral("HeaderFont"), QStringLiteral("表头字体"), &B::HeaderFont), std::function<bool(const B&)>(table)),
        When(BindDouble<B>(QStringLiteral("HeaderHeight"), QStringLiteral("表头高"), &B::HeaderHeight), std::function<bool(const B&)>(table)),
        When(BindColor<B>(QStringLiteral("HeaderFill"), QStringLiteral("表头背景色"), &B::HeaderFill), std::function<bool(const B&)>(table)),
        When(BindBool<B>(QStringLiteral("ShowSums"), QStringLiteral("显示合计"), &B::ShowSums), std::function<bool(const B&)>(table)),
        When(BindText<B>(QStringLiteral("SumsCaption"), QStringLiteral("合计标题"), &B::SumsCaption), std::function<bool(const B&)>(table)),
        When(BindBool<B>(QStringLiteral("ShowRowNumbers"), QStringLiteral("显示序号"), &B::ShowRowNumbers), std::function<bool(const B&)>(table)),
        When(BindDouble<B>(QStringLiteral("GridWidth"), QStringLiteral("表格线宽"), &B::GridWidth), std::function<bool(const B&)>(table)),
    };
    return t;
}

const std::vector<TBinding<TReportPage>>& PageTable()
{
    using P = TReportPage;
    // Built by an immediately invoked lambda so the paper choice list can be computed from
    // PaperSizes plus a trailing "Custom" entry before the table is stored.
    static const std::vector<TBinding<P>> t = [] {
        QStringList names, captions;
        for (const TPaperSize& p : PaperSizes()) {
            names << p.Name;
            captions << p.Caption;
        }
        names << QStringLiteral("Custom");
        captions << QStringLiteral("自定义");
        // Accepts only names in the list and calls SetPaper, which also copies the listed size;
        // "Custom" is in the list but not in PaperSizes, so choosing it keeps the current width
        // and height.
        TBinding<P> paper{{QStringLiteral("PaperName"), QStringLiteral("纸张"), TPropType::Choice, names, captions},
                          [](const P& p) { return QVariant(p.PaperName); },
                          [names](P& p, const QVariant& v) {
                              if (v.typeId() != QMetaType::QString || !names.contains(v.toString()))
                                  return false;
                              p.SetPaper(v.toString());
                              return true;
                          },
                          {}};
        // PaperName comes first, so ObjectFromJson sets it before the sizes; a stored width that
        // differs from the named paper then switches the name to "Custom" through
        // TReportPage::SetProperty.
        return std::vector<TBinding<P>>{
            paper,
            BindDouble<P>(QStringLiteral("PaperWidth"), QStringLiteral("纸宽"), &P::PaperWidth),
            BindDouble<P>(QStringLiteral("PaperHeight"), QStringLiteral("纸高"), &P::PaperHeight),
            BindChoice<P>(QStringLiteral("Orientation"), QStringLiteral("方向"), &P::Orientation, kOrientations),
            BindDouble<P>(QStringLiteral("MarginLeft"), QStringLiteral("左边距"), &P::MarginLeft),
            BindDouble<P>(QStringLiteral("MarginTop"), QStringLiteral("上边距"), &P::MarginTop),
            BindDouble<P>(QStringLiteral("MarginRight"), QStringLiteral("右边距"), &P::MarginRight),
            BindDouble<P>(QStringLiteral("MarginBottom"), QStringLiteral("下边距"), &P::MarginBottom),
            BindBool<P>(QStringLiteral("Continuous"), QStringLiteral("连续纸"), &P::Continuous),
            BindBool<P>(QStringLiteral("TitleBeforeHeader"), QStringLiteral("标题在页眉之前"), &P::TitleBeforeHeader),
            BindImage<P>(QStringLiteral("Background"), QStringLiteral("底图"), &P::Background),
            BindBool<P>(QStringLiteral("PrintBackground"), QStringLiteral("打印底图"), &P::PrintBackground),
        };
    }();
    return t;
}

// ---------------------------------------------------------------- JSON values

QJsonValue ToJson(const TPropInfo& info, const QVariant& v)
{
    switch (info.Type) {
    case TPropType::Bool:
        return v.toBool();
    case TPropType::Int:
        return v.toInt();
    case TPropType::Mm:
    case TPropType::Number:
        return v.toDouble();
    case TPropType::Color: {
        const QColor c = v.value<QColor>();
        // Opaque colors are written as "#rrggbb" and others as "#aarrggbb", both of which
        // QColor::fromString reads back in FromJson.
        return c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
    }
    case TPropType::Font: {
        const TFontSpec f = v.value<TFontSpec>();
        QJsonObject o;
        o[QStringLiteral("Family")] = f.Family;
        o[QStringLiteral("Size")] = f.Size;
        o[QStringLiteral("Bold")] = f.Bold;
        o[QStringLiteral("Italic")] = f.Italic;
        o[QStringLiteral("Underline")] = f.Underline;
        return o;
    }
    case TPropType::Frame: {
        const TFrame f = v.value<TFrame>();
        QJsonObject o;
        o[QStringLiteral("Left")] = f.Left;
        o[QStringLiteral("Top")] = f.Top;
        o[QStringLiteral("Right")] = f.Right;
        o[QStringLiteral("Bottom")] = f.Bottom;
        o[QStringLiteral("Width")] = f.Width;
        o[QStringLiteral("Color")] = f.Color.name(f.Color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
        return o;
    }
    case TPropType::Image:
        // Image bytes are stored as a base64 string, since JSON has no binary type.
        return QString::fromLatin1(v.toByteArray().toBase64());
    default:
        return v.toString();
    }
}

// Returns an invalid QVariant when the JSON value has the wrong type for the property, which
// ObjectFromJson treats as absent so the object's default stays.
QVariant FromJson(const TPropInfo& info, const QJsonValue& j)
{
    switch (info.Type) {
    case TPropType::Bool:
        return j.isBool() ? QVariant(j.toBool()) : QVariant();
    case TPropType::Int:
        return j.isDouble() ? QVariant(j.toInt()) : QVariant();
    case TPropType::Mm:
    case TPropType::Number:
        return j.isDouble() ? QVariant(j.toDouble()) : QVariant();
    case TPropType::Color:
        return j.isString() ? QVariant(QColor::fromString(j.toString())) : QVariant();
    case TPropType::Font: {
        if (!j.isObject())
            return {};
        const QJsonObject o = j.toObject();
        TFontSpec f;
        f.Family = o.value(QStringLiteral("Family")).toString();
        // A missing Size keeps TFontSpec's default; missing Bold, Italic and Underline become
        // false and a missing Family becomes empty.
        f.Size = o.value(QStringLiteral("Size")).toDouble(f.Size);
        f.Bold = o.value(QStringLiteral("Bold")).toBool();
        f.Italic = o.value(QStringLiteral("Italic")).toBool();
        f.Underline = o.value(QStringLiteral("Underline")).toBool();
        return QVariant::fromValue(f);
    }
    case TPropType::Frame: {
        if (!j.isObject())
            return {};
        const QJsonObject o = j.toObject();
        TFrame f;
        // Missing sides read as false, a missing Width keeps TFrame's default, and the color is
        // only replaced when the stored string parses.
        f.Left = o.value(QStringLiteral("Left")).toBool();
        f.Top = o.value(QStringLiteral("Top")).toBool();
        f.Right = o.value(QStringLiteral("Right")).toBool();
        f.Bottom = o.value(QStringLiteral("Bottom")).toBool();
        f.Width = o.value(QStringLiteral("Width")).toDouble(f.Width);
        const QColor c = QColor::fromString(o.value(QStringLiteral("Color")).toString());
        if (c.isValid())
            f.Color = c;
        return QVariant::fromValue(f);
    }
    case TPropType::Image:
        return j.isString() ? QVariant(QByteArray::fromBase64(j.toString().toLatin1())) : QVariant();
    default:
        return j.isString() ? QVariant(j.toString()) : QVariant();
    }
}

// Writes only the properties the object currently exposes, so values hidden by a band's kind are
// left out of the saved file.
QJsonObject ObjectToJson(const TReportObject& o)
{
    QJsonObject j;
    for (const TPropInfo& p : o.Properties())
        j[p.Name] = ToJson(p, o.Property(p.Name));
    return j;
}

// Walks the property list computed once before the loop; unknown JSON keys are ignored, and values
// rejected by FromJson or by the setter are dropped silently, keeping the default.
void ObjectFromJson(TReportObject& o, const QJsonObject& j)
{
    for (const TPropInfo& p : o.Properties()) {
        const auto it = j.find(p.Name);
        if (it == j.end())
            continue;
        const QVariant v = FromJson(p, *it);
        if (v.isValid())
            o.SetProperty(p.Name, v);
    }
}

// Shared by every structural check in Parse, so a damaged or foreign file always reports the same
// message.
[[noreturn]] void BadFormat()
{
    throw EqdError(QStringLiteral("报表模板的格式无法识别, 请重新设计该报表."));
}

// Placement order for AddBand: title 0, page header 1, all data-related bands 2, summary 3, page
// footer 4. A new band goes before the first existing band of higher rank, which puts it after all
// bands of its own rank.
int BandRank(TBandKind k)
{
    switch (k) {
    case TBandKind::ReportTitle:
        return 0;
    case TBandKind::PageHeader:
        return 1;
    case TBandKind::Summary:
        return 3;
    case TBandKind::PageFooter:
        return 4;
    default:
        return 2;
    }
}

} // namespace

// ---------------------------------------------------------------- names

QString BandKindName(TBandKind kind) { return QString::fromUtf16(kBandKinds[int(kind)].Name); }
QString BandKindCaption(TBandKind kind) { return QString::fromUtf16(kBandKinds[int(kind)].Caption); }
// Exact, case-sensitive match against the stored names; an unknown name leaves kind untouched and
// returns false.
bool BandKindFromName(const QString& name, TBandKind& kind)
{
    const int i = Names(kBandKinds).indexOf(name);
    if (i < 0)
        return false;
    kind = TBandKind(i);
    return true;
}
QString ItemKindName(TItemKind kind) { return QString::fromUtf16(kItemKinds[int(kind)].Name); }
QString ItemKindCaption(TItemKind kind) { return QString::fromUtf16(kItemKinds[int(kind)].Caption); }
bool ItemKindFromName(const QString& name, TItemKind& kind)
{
    const int i = Names(kItemKinds).indexOf(name);
    if (i < 0)
        return false;
    kind = TItemKind(i);
    return true;
}

const QList<TPaperSize>& PaperSizes()
{
    static const QList<TPaperSize> sizes{
        {QStringLiteral("A3"), QStringLiteral("A3 (297×420)"), {297, 420}},
        {QStringLiteral("A4"), QStringLiteral("A4 (210×297)"), {210, 297}},
        {QStringLiteral("A5"), QStringLiteral("A5 (148×210)"), {148, 210}},
        {QStringLiteral("B5"), QStringLiteral("B5 (176×250)"), {176, 250}},
        {QStringLiteral("Letter"), QStringLiteral("Letter (216×279)"), {215.9, 279.4}},
        {QStringLiteral("241x280"), QStringLiteral("连续纸 241×280"), {241, 280}},
        {QStringLiteral("241x140"), QStringLiteral("连续纸 241×140 (二等分)"), {241, 140}},
        {QStringLiteral("241x93"), QStringLiteral("连续纸 241×93 (三等分)"), {241, 93}},
    };
    return sizes;
}

// A linear scan over Properties(), so it honours the visibility predicates: a band property hidden
// for the band's kind reports false.
bool TReportObject::HasProperty(const QString& name, TPropInfo* info) const
{
    for (const TPropInfo& p : Properties())
        if (p.Name == name) {
            if (info)
                *info = p;
            return true;
        }
    return false;
}

// ---------------------------------------------------------------- items

void TReportItem::SetRect(const QRectF& r)
{
    // Copies the rectangle's position and size into the item's own fields.
    Left = r.left();
    Top = r.top();
    Width = r.width();
    Height = r.height();
}

QList<TPropInfo> TReportItem::Properties() const { return InfosOf(ItemTable(), *this); }
QVariant TReportItem::Property(const QString& name) const
{
    bool found;
    return GetProp(ItemTable(), *this, name, found);
}
bool TReportItem::SetProperty(const QString& name, const QVariant& value)
{
    bool found;
    return SetProp(ItemTable(), *this, name, value, found);
}

// Defines the three property methods for one item subclass: Properties lists the shared item
// properties before the subclass's own, while Property and SetProperty try the subclass table
// first and fall back to TReportItem's only when the name is not in it.
#define LZ_ITEM_PROPS(Class, Table)                                                                                    \
    QList<TPropInfo> Class::Properties() const { return TReportItem::Properties() + InfosOf(Table(), *this); }       \
    QVariant Class::Property(const QString& name) const                                                              \
    {                                                                                                                \
        bool found;                                                                                                  \
        const QVariant v = GetProp(Table(), *this, name, found);                                                     \
        return found ? v : TReportItem::Property(name);                                                              \
    }                                                                                                                \
    bool Class::SetProperty(const QString& name, const QVariant& value)                                              \
    {                                                                                                                \
        bool found;                                                                                                  \
        const bool ok = SetProp(Table(), *this, name, value, found);                                                 \
        return found ? ok : TReportItem::SetProperty(name, value);                                                   \
    }

LZ_ITEM_PROPS(TTextItem, TextTable)
LZ_ITEM_PROPS(TLineItem, LineTable)
LZ_ITEM_PROPS(TRectItem, RectTable)
LZ_ITEM_PROPS(TPictureItem, PictureTable)
LZ_ITEM_PROPS(TBarcodeItem, BarcodeTable)
#undef LZ_ITEM_PROPS

std::unique_ptr<TReportItem> CreateItem(TItemKind kind)
{
    // Gives a new default item of the requested kind; nullptr is reached only for a value outside
    // the enum.
    switch (kind) {
    case TItemKind::Text:
        return std::make_unique<TTextItem>();
    case TItemKind::Line:
        return std::make_unique<TLineItem>();
    case TItemKind::Rect:
        return std::make_unique<TRectItem>();
    case TItemKind::Picture:
        return std::make_unique<TPictureItem>();
    case TItemKind::Barcode:
        return std::make_unique<TBarcodeItem>();
    }
    return nullptr;
}

// ---------------------------------------------------------------- bands

TReportBand::TReportBand(TBandKind kind) : Kind(kind), ReprintOnNewPage(kind != TBandKind::GroupHeader) {}

// Delegates to the assignment operator, which deep-copies the band including its items.
TReportBand::TReportBand(const TReportBand& other) { *this = other; }

// Items are owned through unique_ptr, so copying clones each one; the self-assignment guard
// matters because Items.clear() would otherwise destroy the source's items before they are cloned.
TReportBand& TReportBand::operator=(const TReportBand& other)
{
    if (this == &other)
        return *this;
    Kind = other.Kind;
    Name = other.Name;
    Height = other.Height;
    DataSet = other.DataSet;
    Condition = other.Condition;
    CanGrow = other.CanGrow;
    StartNewPage = other.StartNewPage;
    PrintOnFirstPage = other.PrintOnFirstPage;
    ReprintOnNewPage = other.ReprintOnNewPage;
    Columns = other.Columns;
    SumColumns = other.SumColumns;
    Font = other.Font;
    HeaderFont = other.HeaderFont;
    HeaderHeight = other.HeaderHeight;
    HeaderFill = other.HeaderFill;
    ShowSums = other.ShowSums;
    SumsCaption = other.SumsCaption;
    ShowRowNumbers = other.ShowRowNumbers;
    GridWidth = other.GridWidth;
    Items.clear();
    for (const auto& item : other.Items)
        Items.push_back(item->Clone());
    return *this;
}

// Takes ownership and returns the raw pointer, which stays valid while the band owns it; unlike
// TReport::AddItem it does not make the name unique.
TReportItem* TReportBand::AddItem(std::unique_ptr<TReportItem> item)
{
    Items.push_back(std::move(item));
    return Items.back().get();
}

// Hands ownership back to the caller, or returns nullptr when the item is not in this band;
// pointers to the remaining items stay valid since only the owning pointers move.
std::unique_ptr<TReportItem> TReportBand::TakeItem(const TReportItem* item)
{
    const int i = IndexOf(item);
    if (i < 0)
        return nullptr;
    std::unique_ptr<TReportItem> out = std::move(Items[size_t(i)]);
    Items.erase(Items.begin() + i);
    return out;
}

int TReportBand::IndexOf(const TReportItem* item) const
{
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i].get() == item)
            return int(i);
    return -1;
}

// Compares without case and returns the first match, or nullptr when none.
TReportItem* TReportBand::FindItem(const QString& name) const
{
    for (const auto& item : Items)
        if (item->Name.compare(name, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

QList<TPropInfo> TReportBand::Properties() const { return InfosOf(BandTable(), *this); }
QVariant TReportBand::Property(const QString& name) const
{
    bool found;
    return GetProp(BandTable(), *this, name, found);
}
bool TReportBand::SetProperty(const QString& name, const QVariant& value)
{
    bool found;
    return SetProp(BandTable(), *this, name, value, found);
}

// ---------------------------------------------------------------- page

void TReportPage::SetPaper(const QString& name)
{
    // The name is stored even when it is not a listed paper, such as "Custom", in which case width
    // and height stay as they were.
    PaperName = name;
    for (const TPaperSize& p : PaperSizes())
        if (p.Name == name) {
            PaperWidth = p.Size.width();
            PaperHeight = p.Size.height();
        }
}

QList<TPropInfo> TReportPage::Properties() const { return InfosOf(PageTable(), *this); }
QVariant TReportPage::Property(const QString& name) const
{
    bool found;
    return GetProp(PageTable(), *this, name, found);
}
bool TReportPage::SetProperty(const QString& name, const QVariant& value)
{
    bool found;
    // After a width or height edit, the name turns into "Custom" unless the named paper's sizes
    // still both match: A4 with width set to 200 becomes Custom, and setting 210 again leaves it
    // Custom, since Custom has no listed size.
    const bool ok = SetProp(PageTable(), *this, name, value, found);
    // A size typed by hand no longer is the named paper.
    if (ok && (name == u"PaperWidth" || name == u"PaperHeight")) {
        bool named = false;
        for (const TPaperSize& p : PaperSizes())
            if (p.Name == PaperName && qFuzzyCompare(p.Size.width(), PaperWidth) && qFuzzyCompare(p.Size.height(), PaperHeight))
                named = true;
        if (!named)
            PaperName = QStringLiteral("Custom");
    }
    return ok;
}

// ---------------------------------------------------------------- report

TReport::TReport(const TReport& other) { *this = other; }

// Deep copy through the band copy constructor; the guard keeps Bands.clear() from destroying the
// source during self-assignment.
TReport& TReport::operator=(const TReport& other)
{
    if (this == &other)
        return *this;
    Page = other.Page;
    Bands.clear();
    for (const auto& b : other.Bands)
        Bands.push_back(std::make_unique<TReportBand>(*b));
    return *this;
}

// Back to a default page with no bands.
void TReport::Clear()
{
    Page = TReportPage();
    Bands.clear();
}

// Example: with [ReportTitle, PageHeader, MasterData, Summary], a GroupHeader goes before
// MasterData at index 2, a second MasterData goes before Summary at index 3, and a PageFooter goes
// at the end; a column or group header with no MasterData present falls back to the rank rule.
// Page bands start 8 high, Table bands 6 with a 7 high header.
TReportBand* TReport::AddBand(TBandKind kind)
{
    auto band = std::make_unique<TReportBand>(kind);
    const int rank = BandRank(kind);
    int at = int(Bands.size());
    if (kind == TBandKind::ColumnHeader || kind == TBandKind::GroupHeader) {
        // before the first data band, so that it belongs to it
        for (size_t i = 0; i < Bands.size(); ++i)
            if (Bands[i]->Kind == TBandKind::MasterData) {
                at = int(i);
                break;
            }
        if (at == int(Bands.size()))
            for (size_t i = 0; i < Bands.size(); ++i)
                if (BandRank(Bands[i]->Kind) > rank) {
                    at = int(i);
                    break;
                }
    } else {
        for (size_t i = 0; i < Bands.size(); ++i)
            if (BandRank(Bands[i]->Kind) > rank) {
                at = int(i);
                break;
            }
    }
    if (kind == TBandKind::PageHeader || kind == TBandKind::PageFooter)
        band->Height = 8;
    if (kind == TBandKind::Table) {
        band->Height = 6;
        band->HeaderHeight = 7;
    }
    return InsertBand(at, std::move(band));
}

// The index is clamped into range; an empty name, or one already used by any band or item (without
// case), is replaced by the kind name plus the first free number, such as "MasterData1".
TReportBand* TReport::InsertBand(int index, std::unique_ptr<TReportBand> band)
{
    index = std::clamp(index, 0, int(Bands.size()));
    if (band->Name.isEmpty() || FindBand(band->Name) || FindItem(band->Name))
        band->Name = NewName(BandKindName(band->Kind));
    Bands.insert(Bands.begin() + index, std::move(band));
    return Bands[size_t(index)].get();
}

// Hands ownership to the caller; nullptr when the band is not in this report.
std::unique_ptr<TReportBand> TReport::TakeBand(const TReportBand* band)
{
    const int i = IndexOf(band);
    if (i < 0)
        return nullptr;
    std::unique_ptr<TReportBand> out = std::move(Bands[size_t(i)]);
    Bands.erase(Bands.begin() + i);
    return out;
}

int TReport::IndexOf(const TReportBand* band) const
{
    for (size_t i = 0; i < Bands.size(); ++i)
        if (Bands[i].get() == band)
            return int(i);
    return -1;
}

TReportBand* TReport::FindBand(const QString& name) const
{
    for (const auto& b : Bands)
        if (b->Name.compare(name, Qt::CaseInsensitive) == 0)
            return b.get();
    return nullptr;
}

// The first band of that kind in report order, or nullptr when there is none.
TReportBand* TReport::FirstBand(TBandKind kind) const
{
    for (const auto& b : Bands)
        if (b->Kind == kind)
            return b.get();
    return nullptr;
}

// band must not be null; names are made unique across all bands and items before the band takes
// ownership.
TReportItem* TReport::AddItem(TReportBand* band, std::unique_ptr<TReportItem> item)
{
    if (item->Name.isEmpty() || FindItem(item->Name) || FindBand(item->Name))
        item->Name = NewName(ItemKindName(item->Kind()));
    return band->AddItem(std::move(item));
}

// Finds the owning band by pointer identity; nullptr for an item not in this report.
TReportBand* TReport::BandOf(const TReportItem* item) const
{
    for (const auto& b : Bands)
        if (b->IndexOf(item) >= 0)
            return b.get();
    return nullptr;
}

TReportItem* TReport::FindItem(const QString& name) const
{
    for (const auto& b : Bands)
        if (TReportItem* i = b->FindItem(name))
            return i;
    return nullptr;
}

// Tries stem1, stem2, and so on and returns the first name no band or item uses; both lookups
// ignore case, so "text1" blocks "Text1".
QString TReport::NewName(const QString& stem) const
{
    for (int n = 1;; ++n) {
        const QString name = stem + QString::number(n);
        if (!FindBand(name) && !FindItem(name))
            return name;
    }
}

// Writes {format, version, page, bands}, where each band holds its visible properties plus an
// "items" array, and each item holds its properties plus a "Type" that Parse reads back through
// ItemKindFromName.
QByteArray TReport::ToBytes() const
{
    QJsonObject root;
    root[QStringLiteral("format")] = kFormatName;
    root[QStringLiteral("version")] = kReportFormatVersion;
    root[QStringLiteral("page")] = ObjectToJson(Page);
    QJsonArray bands;
    for (const auto& b : Bands) {
        QJsonObject jb = ObjectToJson(*b);
        QJsonArray items;
        for (const auto& item : b->Items) {
            QJsonObject ji = ObjectToJson(*item);
            ji[QStringLiteral("Type")] = item->TypeName();
            items.append(ji);
        }
        jb[QStringLiteral("items")] = items;
        bands.append(jb);
    }
    root[QStringLiteral("bands")] = bands;
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Parse builds the new report completely before assigning, so when it throws this report stays
// unchanged.
void TReport::FromBytes(const QByteArray& bytes)
{
    *this = Parse(bytes);
}

// Empty or whitespace-only input gives an empty report instead of an error. Non-JSON, a wrong
// format marker or a missing or non-positive version (missing reads as 0) throw BadFormat, and a
// version above kReportFormatVersion throws a message asking for a newer program.
TReport TReport::Parse(const QByteArray& bytes)
{
    TReport r;
    if (bytes.trimmed().isEmpty())
        return r;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        BadFormat();
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toString() != kFormatName)
        BadFormat();
    const int version = root.value(QStringLiteral("version")).toInt(0);
    if (version < 1)
        BadFormat();
    if (version > kReportFormatVersion)
        throw EqdError(QStringLiteral("该报表模板由较新版本的程序保存(格式版本 %1), 请升级本程序后再使用.").arg(version));
    ObjectFromJson(r.Page, root.value(QStringLiteral("page")).toObject());
    // The stored paper name wins over the sizes only when both agree; read sizes after it.
    const QJsonObject page = root.value(QStringLiteral("page")).toObject();
    // ObjectFromJson sets these through SetProperty, whose width and height rule can rewrite
    // PaperName; assigning the stored values directly here restores all three exactly as saved.
    if (page.contains(QStringLiteral("PaperWidth")))
        r.Page.PaperWidth = page.value(QStringLiteral("PaperWidth")).toDouble(r.Page.PaperWidth);
    if (page.contains(QStringLiteral("PaperHeight")))
        r.Page.PaperHeight = page.value(QStringLiteral("PaperHeight")).toDouble(r.Page.PaperHeight);
    if (page.contains(QStringLiteral("PaperName")))
        r.Page.PaperName = page.value(QStringLiteral("PaperName")).toString(r.Page.PaperName);

    for (const QJsonValue& vb : root.value(QStringLiteral("bands")).toArray()) {
        const QJsonObject jb = vb.toObject();
        TBandKind kind;
        if (!BandKindFromName(jb.value(QStringLiteral("Kind")).toString(), kind))
            continue; // a band kind of a newer program: leave it out
        // The band is constructed with its kind before its properties are read, so its visibility
        // predicates and kind-dependent defaults such as ReprintOnNewPage apply while reading.
        auto band = std::make_unique<TReportBand>(kind);
        ObjectFromJson(*band, jb);
        for (const QJsonValue& vi : jb.value(QStringLiteral("items")).toArray()) {
            const QJsonObject ji = vi.toObject();
            TItemKind ik;
            // Items of an unknown type are skipped like unknown bands; the rest go straight into
            // the band without renaming, so duplicate names in a stored file are kept.
            if (!ItemKindFromName(ji.value(QStringLiteral("Type")).toString(), ik))
                continue;
            std::unique_ptr<TReportItem> item = CreateItem(ik);
            ObjectFromJson(*item, ji);
            band->Items.push_back(std::move(item));
        }
        r.Bands.push_back(std::move(band));
    }
    return r;
}
