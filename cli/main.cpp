// lzjxc-cli: administration and reports from the command line. Each command registers itself
// from its own file (see CliCommon.h).
#include "CliCommon.h"

#include "data/Errors.h"

#include <QCoreApplication>

#include <cstdio>

namespace {
// Builds the help text from each registered command's usage line, then the shared options; it goes
// to stdout for help and to stderr when no command matches.
QString Usage()
{
    QString s = QStringLiteral("用法: lzjxc-cli <命令> [选项]\n\n命令:\n");
    for (const TCliCommand& c : CliCommands())
        s += c.Usage + u'\n';
    s += QStringLiteral(
        "\n"
        "选项:\n"
        "  --db FILE        SQLite 数据库文件 (init 时自动创建)\n"
        "  --pg CONNINFO    PostgreSQL 数据库, 如 \"host=127.0.0.1 port=5432 dbname=jxc user=jxc password=…\"\n"
        "  --data-dir DIR   cfg.ini 和默认数据库所在的目录\n"
        "  -h, --help       显示本说明\n"
        "\n"
        "不给 --db 或 --pg 时使用 cfg.ini 中设置的数据库.\n");
    return s;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lzjxc"));
    try {
        // Argument errors thrown as EqdError land in the catch below, which prints the message and
        // returns exit code 1.
        const TCliOptions o = ParseCliArgs(app.arguments());
        if (o.command == u"help") {
            std::fputs(Usage().toUtf8().constData(), stdout);
            return 0;
        }
        // The first registered command whose name equals the parsed one runs, and its return value
        // becomes the exit code.
        for (const TCliCommand& c : CliCommands())
            if (c.Name == o.command)
                return c.Run(o);
        std::fputs(Usage().toUtf8().constData(), stderr);
        // An empty command gets only the usage text, while an unknown name also gets an error
        // line; both return 1.
        if (!o.command.isEmpty())
            Err(QStringLiteral("未知命令 %1").arg(o.command));
        return 1;
    } catch (const EqdError& e) {
        Err(e.Message());
        return 1;
    }
}
