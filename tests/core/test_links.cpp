// The firm's own entries of the 工具 menu.
#include "DbTest.h"

#include "core/Links.h"

#include <QTemporaryDir>

class LinkTest : public DbTest {};

namespace {
// A link that opens IEXPLORE.EXE with the address as its parameter and GroupId 1; loaded back, it
// is the case that IsWebLink accepts.
TLink Web(const QString& title, const QString& address)
{
    TLink l;
    l.GroupId = 1;
    l.Title = title;
    l.lpFile = QStringLiteral("IEXPLORE.EXE");
    l.lpParameters = address;
    l.Note = QStringLiteral("网站");
    return l;
}
} // namespace

TEST_P(LinkTest, InsertLoadUpdateDelete)
{
    // Two links: a web link and a document whose GroupId is left at its default. Their ids are
    // assigned by the database on insert.
    ASSERT_TRUE(InsertLink(Web(QStringLiteral("公司主页"), QStringLiteral("http://www.example.com"))));
    TLink doc;
    doc.Title = QStringLiteral("价目表");
    doc.lpFile = QStringLiteral("/home/shared/价目表.xls");
    doc.lpParameters = QStringLiteral("-r");
    ASSERT_TRUE(InsertLink(doc));

    TLinkSet set;
    set.OpenAll();
    ASSERT_EQ(set.RecordCount(), 2);
    EXPECT_EQ(set.TitleFld->DisplayLabel, QStringLiteral("标题"));
    EXPECT_EQ(set.NoteFld->DisplayLabel, QStringLiteral("说明"));
    set.DataSet()->First();
    const int webId = set.IdFld->AsInteger();
    EXPECT_EQ(set.TitleFld->AsString(), QStringLiteral("公司主页"));
    EXPECT_EQ(set.NoteFld->AsString(), QStringLiteral("网站"));
    set.DataSet()->Next();
    const int docId = set.IdFld->AsInteger();
    EXPECT_GT(docId, webId) << "ids come from the database, in order";

    TLink loaded;
    ASSERT_TRUE(LoadLink(loaded, docId));
    EXPECT_EQ(loaded.Id, docId);
    // The document's GroupId was never set and comes back as 0.
    EXPECT_EQ(loaded.GroupId, 0);
    EXPECT_EQ(loaded.Title, QStringLiteral("价目表"));
    EXPECT_EQ(loaded.lpFile, QStringLiteral("/home/shared/价目表.xls"));
    EXPECT_EQ(loaded.lpParameters, QStringLiteral("-r"));
    EXPECT_FALSE(loaded.IsWebLink());
    ASSERT_TRUE(LoadLink(loaded, webId));
    EXPECT_TRUE(loaded.IsWebLink());
    EXPECT_EQ(loaded.GroupId, 1);

    loaded.Title = QStringLiteral("主页");
    loaded.lpParameters = QStringLiteral("https://example.com/");
    ASSERT_TRUE(UpdateLink(loaded));
    TLink again;
    ASSERT_TRUE(LoadLink(again, webId));
    EXPECT_EQ(again.Title, QStringLiteral("主页"));
    EXPECT_EQ(again.lpParameters, QStringLiteral("https://example.com/"));

    // After the delete, a second delete and an update both report false. LoadLink also returns
    // false and leaves the target record unchanged.
    ASSERT_TRUE(DeleteLink(again));
    EXPECT_FALSE(DeleteLink(again)) << "already gone";
    EXPECT_FALSE(UpdateLink(again));
    TLink untouched = Web(QStringLiteral("原样"), QString());
    EXPECT_FALSE(LoadLink(untouched, webId));
    EXPECT_EQ(untouched.Title, QStringLiteral("原样"));
    TLink fresh;
    // A default-built TLink has no row to match, so UpdateLink reports false.
    EXPECT_FALSE(UpdateLink(fresh)) << "a new link has no row yet";
    set.OpenAll();
    EXPECT_EQ(set.RecordCount(), 1);
}

TEST(CheckLink, MessagesInOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString existing = dir.filePath(QStringLiteral("说明书.txt"));
    {
        // The inner block closes the file, so it exists, empty, before CheckLink looks for it.
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString missing = dir.filePath(QStringLiteral("没有.txt"));
    const QString title = QStringLiteral("\"标题\" 不能为空");
    const QString address = QStringLiteral("\"网址\" 不能为空且应以 \"http://\" 开头");
    const QString file = QStringLiteral("\"文件地址\" 不能为空");
    const QString absent = QStringLiteral("文件 %1 不存在").arg(missing);

    const struct {
        QString title;
        QString lpFile;
        QString lpParameters;
        QStringList messages;
    } cases[] = {
        {QStringLiteral("主页"), QStringLiteral("IEXPLORE.EXE"), QStringLiteral("http://www.example.com"), {}},
        {QStringLiteral("主页"), QStringLiteral("iexplore.exe"), QString(), {address}},
        {QString(), QStringLiteral("IEXPLORE.EXE"), QStringLiteral("  "), {title, address}},
        {QStringLiteral("说明书"), existing, QString(), {}},
        {QStringLiteral("说明书"), missing, QString(), {absent}},
        {QStringLiteral(" "), missing, QString(), {title, absent}},
        {QString(), QString(), QStringLiteral("http://x"), {title, file}},
    };
    // Each case builds a fresh link with only title, file and parameters set.
    for (const auto& c : cases) {
        TLink l;
        l.Title = c.title;
        l.lpFile = c.lpFile;
        l.lpParameters = c.lpParameters;
        EXPECT_EQ(CheckLink(l), c.messages) << c.title.toStdString() << " " << c.lpFile.toStdString();
    }
}

INSTANTIATE_DB_TEST(LinkTest);
