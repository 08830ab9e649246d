/*
 * Shared command-line plumbing. Commands and their value-less flags register themselves into
 * process-wide lists. ParseCliArgs turns the arguments into a TCliOptions, whose typed getters
 * check each value on demand and throw EqdError when it is missing or malformed.
 * CliConnectionString picks the database from --db, --pg or the configuration file, and
 * TBizSession opens it, upgrading an older schema after a backup. The remaining helpers print
 * lines and format numbers, text and data set cells as CSV. Flags must be registered before
 * parsing, because the parser decides from them whether an option takes a value.
 */
#include "CliCommon.h"

#include "core/AppInfo.h"
#include "core/Backup.h"
#include "core/Operator.h"
#include "data/Configer.h"
#include "data/DataDir.h"
#include "data/Errors.h"
#include "data/Helpers.h"
#include "data/Numbers.h"
#include "data/RecordSet.h"
#include "data/Schema.h"
#include "data/SchemaUpgrade.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <QSet>

#include <cstdio>

namespace {
// A function-local static, so registrars in other files can append during static initialization
// regardless of their order.
QList<TCliCommand>& Commands()
{
    static QList<TCliCommand> commands;
    return commands;
}

QSet<QString>& Flags()
{
    // A registered flag is stored with the value "1" and never takes the next argument.
    static QSet<QString> flags{QStringLiteral("help")};
    return flags;
}
} // namespace

// An optional option that is absent gives an empty string.
QString TCliOptions::Text(const QString& name, bool required) const
{
    if (!values.contains(name)) {
        if (required)
            throw EqdError(QStringLiteral("缺少选项 --%1").arg(name));
        return {};
    }
    return values.value(name);
}

// An absent optional option gives def; a value such as "12x" throws.
qint64 TCliOptions::Int(const QString& name, bool required, qint64 def) const
{
    if (!values.contains(name)) {
        if (required)
            throw EqdError(QStringLiteral("缺少选项 --%1").arg(name));
        return def;
    }
    bool ok = false;
    const qint64 v = values.value(name).toLongLong(&ok);
    if (!ok)
        throw EqdError(QStringLiteral("--%1 需要一个整数").arg(name));
    return v;
}

double TCliOptions::Number(const QString& name, bool required, double def) const
{
    if (!values.contains(name)) {
        if (required)
            throw EqdError(QStringLiteral("缺少选项 --%1").arg(name));
        return def;
    }
    bool ok = false;
    const double v = values.value(name).toDouble(&ok);
    if (!ok)
        throw EqdError(QStringLiteral("--%1 需要一个数").arg(name));
    return v;
}

// Only the yyyy-MM-dd form is accepted; an absent optional option gives a null QDate.
QDate TCliOptions::Date(const QString& name, bool required) const
{
    if (!values.contains(name)) {
        if (required)
            throw EqdError(QStringLiteral("缺少选项 --%1").arg(name));
        return {};
    }
    const QDate d = QDate::fromString(values.value(name), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        throw EqdError(QStringLiteral("--%1 需要 yyyy-mm-dd 格式的日期").arg(name));
    return d;
}

void RegisterCliFlag(const QString& name) { Flags().insert(name); }

TCliOptions ParseCliArgs(const QStringList& args)
{
    TCliOptions o;
    // Index 0 is the program name and is skipped.
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // Help overwrites any command already read; a command word after it is then rejected as an
        // extra argument.
        if (a == u"-h" || a == u"--help") {
            o.command = QStringLiteral("help");
            continue;
        }
        // A bare "--" fails this test and is rejected below as an unknown option.
        if (a.startsWith(QStringLiteral("--")) && a.size() > 2) {
            const QString name = a.mid(2);
            if (Flags().contains(name)) {
                o.values.insert(name, QStringLiteral("1"));
                continue;
            }
            if (i + 1 >= args.size())
                throw EqdError(QStringLiteral("选项 %1 需要一个值").arg(a));
            // The next argument is taken as given, so "--from --to" makes "--to" the value of
            // from.
            const QString value = args[++i];
            // db and pg are kept apart from values. data-dir takes effect at once, before the
            // remaining arguments are checked.
            if (name == u"db")
                o.db = value;
            else if (name == u"pg")
                o.pg = value;
            else if (name == u"data-dir")
                SetDataDirectoryOverride(value);
            else
                o.values.insert(name, value);
            continue;
        }
        // Any other dash-led argument is rejected, including a stray negative number.
        if (a.startsWith(u'-'))
            throw EqdError(QStringLiteral("未知选项 %1").arg(a));
        if (o.command.isEmpty())
            o.command = a;
        else
            throw EqdError(QStringLiteral("多余的参数 %1").arg(a));
    }
    if (!o.db.isEmpty() && !o.pg.isEmpty())
        throw EqdError(QStringLiteral("--db 和 --pg 只能选一个"));
    return o;
}

QString CliConnectionString(const TCliOptions& o)
{
    // A relative --db path is resolved against the current directory.
    if (!o.db.isEmpty())
        return QStringLiteral("Provider=SQLite;Data Source=%1;").arg(QFileInfo(o.db).absoluteFilePath());
    if (!o.pg.isEmpty())
        return PgConnectionStringFromConninfo(o.pg);
    TConfiger cfg;
    const QString s = cfg.GetConnectionString();
    if (s.isEmpty())
        throw EqdError(QStringLiteral("cfg.ini 中没有数据库连接设置"));
    return s;
}

TBizSession::TBizSession(const TCliOptions& o)
{
    db.Open(CliConnectionString(o));
    // A database of an earlier build is carried forward as the program does at its start,
    // backup first; reports would otherwise read tables this build no longer describes.
    if (SchemaIsOlder(db, kSchemaVersion)) {
        const int from = DatabaseVersion(db);
        const QString backup = UpgradeOldDatabase(db, StderrProgress(QStringLiteral("升级数据库")));
        Err(QStringLiteral("数据库已从版本 %1 升级到版本 %2, 升级前的备份: %3").arg(from).arg(kSchemaVersion).arg(QDir::toNativeSeparators(backup)));
    }
    // The version check comes after the possible upgrade, so it only fails on a newer or otherwise
    // unusable schema.
    CheckDatabaseVersion(db);
    LoadGlobalOptions();
    if (!LoadOperator(CurrentOperator(), QStringLiteral("sa")))
        CurrentOperator().LoginId = QStringLiteral("sa");
}

// Out and Err use the local 8-bit encoding; OutUtf8 always writes UTF-8, so CSV bytes do not
// depend on the locale.
void Out(const QString& s) { std::fprintf(stdout, "%s\n", s.toLocal8Bit().constData()); }
void Err(const QString& s) { std::fprintf(stderr, "lzjxc-cli: %s\n", s.toLocal8Bit().constData()); }
void OutUtf8(const QString& line) { std::fprintf(stdout, "%s\n", line.toUtf8().constData()); }

QString Plain(double v, int decimals)
{
    // The value is rounded with RoundHalfEven and printed fixed, and then trailing zeros and a
    // bare point are stripped. So 2.50 becomes "2.5" and 3.00 becomes "3". A tiny negative such as
    // -0.001 at 2 places becomes "-0", which is returned as "0".
    QString s = QString::number(RoundHalfEven(v, decimals), 'f', decimals);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s == u"-0" ? QStringLiteral("0") : s;
}

// Quoting is needed only for commas, quotes or line breaks: a,b becomes "a,b", and inner quotes
// are doubled.
QString CsvText(const QString& s)
{
    if (!s.contains(u',') && !s.contains(u'"') && !s.contains(u'\n') && !s.contains(u'\r'))
        return s;
    return u'"' + QString(s).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

void OutCsv(const QStringList& cells) { OutUtf8(cells.join(u',')); }

TCalcProgressEvent StderrProgress(const QString& what)
{
    // last is kept per returned callback, so a percentage is printed once. Output happens only at
    // multiples of 10 or at the final position: with count 3, only position 3 (100%) prints. A
    // count of 0 is shown as 100%. The product is taken in 64 bits so position*100 cannot
    // overflow.
    return [what, last = -1](int count, int position) mutable {
        const int percent = count > 0 ? int(qint64(position) * 100 / count) : 100;
        if (percent != last && (percent % 10 == 0 || position == count)) {
            last = percent;
            std::fprintf(stderr, "%s %d/%d (%d%%)\n", what.toUtf8().constData(), position, count, percent);
        }
    };
}

TCliCommandRegistrar::TCliCommandRegistrar(const QString& name, const QString& usage,
                                           std::function<int(const TCliOptions&)> run, QStringList flags)
{
    // Adds the command and then registers its flags, which must happen before ParseCliArgs runs.
    Commands().append({name, usage, std::move(run)});
    for (const QString& f : flags)
        RegisterCliFlag(f);
}

const QList<TCliCommand>& CliCommands() { return Commands(); }

// A cell of a data set column: empty for an empty value, dates as yyyy-mm-dd, numbers plain.
QString CsvCell(TDataSet* ds, int row, const TField* f, int decimals)
{
    // A null or invalid value gives an empty cell. Dates and date-times both print the date alone,
    // integers print in full, and other kinds go through CsvText.
    const QVariant v = ds->ValueAt(row, f->Index());
    if (v.isNull() || !v.isValid())
        return QString();
    switch (f->Kind()) {
    case TFieldKind::Integer:
        return QString::number(v.toLongLong());
    case TFieldKind::Float:
    case TFieldKind::Currency:
        return Plain(v.toDouble(), decimals);
    case TFieldKind::Date:
    case TFieldKind::DateTime:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return CsvText(v.toString());
    }
}

// Writes the named columns of every row (the header is the names).
void OutColumns(TQdClientDataSet& set, const QStringList& names)
{
    const TGlobalOptions& g = GlobalOptions();
    TDataSet* ds = set.DataSet();
    QList<TField*> fields;
    QList<int> decimals;
    for (const QString& n : names) {
        // An unknown name throws before the header is written, so a bad column list produces no
        // partial output.
        TField* f = set.FieldByName(n);
        if (!f)
            throw EqdError(QStringLiteral("没有字段 %1").arg(n));
        fields << f;
        // Money to cents and beyond (costs are exact to 4 places); quantities and prices as kept.
        const bool money = n.contains(QStringLiteral("Fund")) || n == u"PingHeng";
        decimals << (money ? 4 : std::max({g.QtyDecimals, g.PriceDecimals, 6}));
    }
    OutUtf8(names.join(u','));
    // Each row uses the same field and decimals lists, in the order of names.
    for (int r = 0; r < ds->RecordCount(); ++r) {
        QStringList cells;
        for (int i = 0; i < fields.size(); ++i)
            cells << CsvCell(ds, r, fields[i], decimals[i]);
        OutUtf8(cells.join(u','));
    }
}
