#pragma once
// Shared pieces of lzjxc-cli: option parsing, the database session, CSV output and the
// command registry. Each group of commands lives in its own file and registers itself with
// a static TCliCommandRegistrar, so that adding a command touches only that file.
#include "data/Database.h"
#include "data/Prompter.h"
#include "inventory/CostCalc.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

struct TCliOptions {
    QString command;
    QString db;
    QString pg;
    QHash<QString, QString> values; // --name value, without the dashes; a bare flag holds "1"

    bool Has(const QString& name) const { return values.contains(name); }
    bool Flag(const QString& name) const { return values.contains(name); }
    QString Text(const QString& name, bool required) const;
    qint64 Int(const QString& name, bool required, qint64 def = 0) const;
    double Number(const QString& name, bool required, double def = 0) const;
    QDate Date(const QString& name, bool required) const;
};

// Options that never take a value; every other --name takes the next argument.
void RegisterCliFlag(const QString& name);
TCliOptions ParseCliArgs(const QStringList& args);

QString CliConnectionString(const TCliOptions& o);

// An open business database as the programs see it: options loaded, operator sa, messages
// on stderr.
struct TBizSession {
    explicit TBizSession(const TCliOptions& o);
    TDatabase db;
    TDatabaseScope scope{&db};
    TConsolePrompter console;
    TPrompterScope prompts{&console};
};

void Out(const QString& s);
void Err(const QString& s);
void OutUtf8(const QString& line);

// Plain decimal text: no exponent, no trailing zeros.
QString Plain(double v, int decimals);
// One CSV cell, quoted when it holds a comma, quote or line break.
QString CsvText(const QString& s);
// A CSV line of cells already formatted.
void OutCsv(const QStringList& cells);

TCalcProgressEvent StderrProgress(const QString& what);

class TDataSet;
class TField;
class TQdClientDataSet;
// A cell of a data set column: empty for an empty value, dates as yyyy-mm-dd, numbers plain.
QString CsvCell(TDataSet* ds, int row, const TField* f, int decimals = 6);
// Writes the named columns of every row, the header being the names; money columns (names
// holding "Fund") to four places.
void OutColumns(TQdClientDataSet& set, const QStringList& names);

struct TCliCommand {
    QString Name;
    QString Usage; // one or more lines "  name ...  说明" for the help text
    std::function<int(const TCliOptions&)> Run;
};

struct TCliCommandRegistrar {
    TCliCommandRegistrar(const QString& name, const QString& usage, std::function<int(const TCliOptions&)> run,
                         QStringList flags = {});
};

const QList<TCliCommand>& CliCommands();
