/*
 * Handles operator accounts: password hashing and checking, login throttling, right checks,
 * account maintenance and the desktop icon layout. Passwords are stored as PBKDF2 text, and an old
 * plain password is still accepted and rewritten as a hash at its first successful login. Failed
 * logins are counted per lower-cased login id in a process-wide map, and the wait spent is
 * replaceable through SetLoginWait. Rights are a text of comma-wrapped numbers, and sa passes
 * every check. TOperatorSet writes each change to the database first and then mirrors it in its
 * local dataset. Icon layouts live in operator.Menus and fall back to sa's layout.
 */
#include "Operator.h"

#include "data/Database.h"
#include "data/Errors.h"
#include "data/Prompter.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>

namespace {
const QString kSa = QStringLiteral("sa");
const QString kHashScheme = QStringLiteral("pbkdf2");
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

// The password is taken as UTF-8 and the output is always kHashBytes (32) bytes, which is the
// length ParseHash demands of a stored hash.
QByteArray Derive(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, kHashBytes);
}

// Compares without stopping at the first difference, so the time taken tells nothing.
bool SameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Each differing byte leaves at least one bit set in diff, so one comparison at the end
    // decides equality after visiting every byte.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

struct TParsedHash {
    int Iterations = 0;
    QByteArray Salt;
    QByteArray Hash;
};

// Accepts only "pbkdf2$<count>$<salt hex>$<hash hex>": exactly four parts, a positive count, a
// non-empty salt and a 32-byte hash. Anything else leaves the caller treating the text as not a
// hash.
bool ParseHash(const QString& stored, TParsedHash& out)
{
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts[0] != kHashScheme)
        return false;
    bool ok = false;
    out.Iterations = parts[1].toInt(&ok);
    if (!ok || out.Iterations <= 0)
        return false;
    const auto salt = QByteArray::fromHex(parts[2].toLatin1());
    const auto hash = QByteArray::fromHex(parts[3].toLatin1());
    // Comparing each hex part's length with twice its decoded size refuses a part with a stray
    // character or an odd digit count. The hash part must therefore be exactly 64 hex digits.
    if (salt.isEmpty() || hash.size() != kHashBytes || parts[2].size() != salt.size() * 2 || parts[3].size() != hash.size() * 2)
        return false;
    out.Salt = salt;
    out.Hash = hash;
    return true;
}

// Writes the given stored form to the row of that login id.
void StorePassword(const QString& loginId, const QString& stored)
{
    Database().Execute(QStringLiteral("update operator set [Password]=:Password where LoginId=:LoginId"),
                       {{QStringLiteral("Password"), stored}, {QStringLiteral("LoginId"), loginId}});
}

// sa is managed only outside the operator list. Abort ends the action, so no code after this call
// runs for sa.
void RefuseSa(const QString& loginId)
{
    if (loginId == kSa) {
        Prompter().Info(QStringLiteral("系统用户(sa)不能在操作员列表中添加、修改或删除."));
        Abort();
    }
}

// Only the first failing check is shown before the action is aborted. The limits 20, 30, 50 and 50
// equal the field sizes declared in the TOperatorSet constructor. The login id is trimmed only for
// the emptiness test.
void CheckOperatorInput(const TOperator& op)
{
    QString problem;
    if (op.LoginId.trimmed().isEmpty())
        problem = QStringLiteral("登陆名不能为空.");
    else if (op.LoginId.size() > 20)
        problem = QStringLiteral("登陆名不能超过20个字符.");
    else if (op.Name.size() > 30)
        problem = QStringLiteral("姓名不能超过30个字符.");
    else if (op.Contact.size() > 50)
        problem = QStringLiteral("联系方式不能超过50个字符.");
    else if (op.Note.size() > 50)
        problem = QStringLiteral("备注不能超过50个字符.");
    if (!problem.isEmpty()) {
        Prompter().Info(problem);
        Abort();
    }
}
} // namespace

// One process-wide instance. Its LoginId stays empty until a successful login fills it.
TOperator& CurrentOperator()
{
    static TOperator op;
    return op;
}

// The list order is the order of the operator window, and Number is what RightsText writes into an
// operator's Rights text.
const QVector<TRightItem>& RightItems()
{
    static const QVector<TRightItem> items{
        {QStringLiteral("仓库及店铺设置"), 12},   {QStringLiteral("货品分类设置"), 13},
        {QStringLiteral("货品资料设置"), 14},     {QStringLiteral("供应商资料设置"), 10},
        {QStringLiteral("客户资料设置"), 9},      {QStringLiteral("职员资料设置"), 11},
        {QStringLiteral("现金银行设置"), 52},     {QStringLiteral("币种设置"), 63},
        {QStringLiteral("尺码设置"), 64},         {QStringLiteral("其他项目设置"), 15},
        {QStringLiteral("采购开单"), 16},         {QStringLiteral("采购审核"), 55},
        {QStringLiteral("销售开单"), 17},         {QStringLiteral("销售审核"), 53},
        {QStringLiteral("销售提成开单"), 66},     {QStringLiteral("销售提成审核"), 65},
        {QStringLiteral("调拨开单"), 18},         {QStringLiteral("调拨审核"), 54},
        {QStringLiteral("盘点开单"), 19},         {QStringLiteral("盘点审核"), 55},
        {QStringLiteral("其他应收开单"), 22},     {QStringLiteral("其他应收审核"), 61},
        {QStringLiteral("其他应付开单"), 23},     {QStringLiteral("其他应付审核"), 62},
        {QStringLiteral("付款开单"), 24},         {QStringLiteral("付款审核"), 56},
        {QStringLiteral("收款开单"), 25},         {QStringLiteral("收款审核"), 57},
        {QStringLiteral("其他收入"), 26},         {QStringLiteral("其他收入审核"), 59},
        {QStringLiteral("其他支出"), 27},         {QStringLiteral("其他支出审核"), 60},
        {QStringLiteral("存取款单"), 28},         {QStringLiteral("存取款审核"), 58},
        {QStringLiteral("库存结转"), 33},         {QStringLiteral("成本价查阅权限"), 48},
        {QStringLiteral("采购报表"), 36},         {QStringLiteral("应付账"), 29},
        {QStringLiteral("销售报表"), 37},         {QStringLiteral("应收明细账"), 30},
        {QStringLiteral("经营利润汇总表"), 50},   {QStringLiteral("库存报表"), 34},
        {QStringLiteral("库存报警表"), 35},       {QStringLiteral("库存汇总报表"), 40},
        {QStringLiteral("存货明细账"), 32},       {QStringLiteral("成本率报表"), 51},
        {QStringLiteral("现金银行帐表"), 31},     {QStringLiteral("选项设置"), 8},
        {QStringLiteral("数据清理"), -9},         {QStringLiteral("公司信息设置"), 10000},
        {QStringLiteral("操作员及权限管理"), 100001}, {QStringLiteral("打印"), 10002},
        {QStringLiteral("打印设计"), 10003},      {QStringLiteral("数据导出"), 10004},
        {QStringLiteral("列选择"), 10008},        {QStringLiteral("列样式保存"), 10006},
        {QStringLiteral("备份设置"), 10005},      {QStringLiteral("工具菜单设置"), 10007},
    };
    return items;
}

// Example: {9, 14} gives ",9,,14,". Wrapping each number in its own commas lets HasRight search
// for ",1," without matching ",10,".
QString RightsText(const QVector<int>& numbers)
{
    QString s;
    for (int n : numbers)
        s += QStringLiteral(",%1,").arg(n);
    return s;
}

bool HasRight(const TOperator& op, int number)
{
    // sa passes every right whatever its Rights text holds.
    return op.LoginId == kSa || op.Rights.contains(QStringLiteral(",%1,").arg(number));
}

// With abort false, the message is still shown and the caller receives false and carries on.
bool CheckRight(const TOperator& op, int number, bool abort)
{
    const bool ok = HasRight(op, number);
    if (!ok) {
        Prompter().Info(QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(%1).").arg(number));
        if (abort)
            Abort();
    }
    return ok;
}

bool CheckRight(int number, bool abort) { return CheckRight(CurrentOperator(), number, abort); }

void RequireSa(const TOperator& op)
{
    if (op.LoginId == kSa)
        return;
    Prompter().Info(QStringLiteral("只有系统用户(sa)才能执行此操作."));
    Abort();
}

bool LoadOperator(TOperator& op, const QString& loginId)
{
    // Columns are read by position, so this select list and the value(0..5) calls must stay in the
    // same order.
    TQueryRows q = Database().Select(QStringLiteral("select LoginId,[Password],Name,Contact,[Note],Rights from operator where LoginId=:LoginId"),
                                    {{QStringLiteral("LoginId"), loginId}});
    if (!q.next())
        return false;
    TOperator found;
    found.LoginId = q.value(0).toString();
    found.Password = q.value(1).toString();
    found.Name = q.value(2).toString();
    found.Contact = q.value(3).toString();
    found.Note = q.value(4).toString();
    found.Rights = q.value(5).toString();
    // A duplicate login id gives false without touching op, just like no row at all.
    if (q.next())
        return false;
    q.finish();
    op = found;
    return true;
}

// An empty password returns a null string, which keeps "no password" stored as empty rather than
// as a hash.
QString HashPassword(const QString& password)
{
    if (password.isEmpty())
        return QString();
    // Four 32-bit words from the system generator give the 16 salt bytes. The result looks like
    // "pbkdf2$100000$" followed by 32 salt hex digits, "$" and 64 hash hex digits, 111 characters
    // in all.
    quint32 words[kSaltBytes / 4];
    QRandomGenerator::system()->generate(std::begin(words), std::end(words));
    const QByteArray salt(reinterpret_cast<const char*>(words), kSaltBytes);
    const QByteArray hash = Derive(password, salt, PasswordHashIterations);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kHashScheme)
        .arg(PasswordHashIterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(hash.toHex()));
}

bool IsPasswordHash(const QString& stored)
{
    TParsedHash parsed;
    return ParseHash(stored, parsed);
}

bool IsOldPlainPassword(const QString& stored)
{
    // Empty text is never plain, and anything starting with "pbkdf2$" is never plain, even when it
    // does not parse.
    return !stored.isEmpty() && !stored.startsWith(kHashScheme + u'$');
}

// The iteration count and salt come from the stored text, so hashes made with an older count still
// verify. Example: stored "abc" and typed "abc" gives true; stored "" and typed "" gives true.
bool CheckPassword(const TOperator& op, const QString& password)
{
    // An operator that was never loaded matches no password, not even an empty one.
    if (op.LoginId.isEmpty())
        return false;
    TParsedHash parsed;
    if (ParseHash(op.Password, parsed))
        return SameBytes(Derive(password, parsed.Salt, parsed.Iterations), parsed.Hash);
    // An old database keeps the password as typed (empty: no password). A text in this
    // program's hash form that does not parse is a damaged hash, never a password.
    if (!op.Password.isEmpty() && !IsOldPlainPassword(op.Password))
        return false;
    return op.Password == password;
}

namespace {
// Counts are kept only in memory for this process, keyed by the lower-cased login id.
QHash<QString, int>& LoginFailures()
{
    static QHash<QString, int> failures;
    return failures;
}

TLoginWait& LoginWaitSlot()
{
    // By default the delay blocks the calling thread.
    static TLoginWait wait = [](int ms) { QThread::msleep(ulong(ms)); };
    return wait;
}
} // namespace

// Example: failures 3 gives 1000, 4 gives 2000 and 7 gives 16000. From 8 on the shift stops at 5,
// giving 32000, which is capped to 30000. Capping the shift keeps a large failure count from
// overflowing.
int LoginDelayMs(int failures)
{
    if (failures < 3)
        return 0;
    return std::min(30000, 1000 << std::min(failures - 3, 5));
}

TLoginWait SetLoginWait(TLoginWait wait)
{
    TLoginWait prev = std::move(LoginWaitSlot());
    // A null wait restores the default sleep. The previous wait is returned so a caller can put it
    // back.
    LoginWaitSlot() = wait ? std::move(wait) : [](int ms) { QThread::msleep(ulong(ms)); };
    return prev;
}

int LoginFailureCount(const QString& loginId) { return LoginFailures().value(loginId.toLower()); }

bool TryLogin(TOperator& op, const QString& loginId, const QString& password)
{
    TOperator candidate;
    // An unknown login id and a wrong password take the same path, so both are counted and delayed
    // alike.
    if (!LoadOperator(candidate, loginId) || !CheckPassword(candidate, password)) {
        // Guessing gets slower with every miss of the same login id, known or not.
        const int failures = ++LoginFailures()[loginId.toLower()];
        // The wait happens before false is returned, so every answer from the third miss on is
        // slowed.
        if (const int ms = LoginDelayMs(failures); ms > 0)
            LoginWaitSlot()(ms);
        return false;
    }
    // A successful login clears the count, so the next miss starts from zero delay.
    LoginFailures().remove(loginId.toLower());
    // An empty stored password is not plain text, so it stays empty after login rather than
    // becoming a hash of "".
    if (IsOldPlainPassword(candidate.Password)) {
        candidate.Password = HashPassword(password);
        StorePassword(candidate.LoginId, candidate.Password);
    }
    // op is written only on success. On any failure the caller's op keeps its previous value.
    op = candidate;
    return true;
}

bool CommandLineLogin(const QStringList& arguments, TOperator& op)
{
    // The list must hold exactly four elements. Only elements 1 and 2, the login id and the
    // password, are used.
    if (arguments.size() != 4)
        return false;
    return TryLogin(op, arguments[1], arguments[2]);
}

bool ChangePassword(TOperator& op, const QString& current, const QString& newPassword)
{
    // The current password is checked against op as the caller holds it, not against a fresh read
    // of the row.
    if (!CheckPassword(op, current))
        return false;
    const QString stored = HashPassword(newPassword);
    StorePassword(op.LoginId, stored);
    // op is updated as well, so later checks against the same op use the new hash.
    op.Password = stored;
    return true;
}

// ---------------------------------------------------------------------------------------------

TOperatorSet::TOperatorSet(QObject* owner) : TRecordSet(owner)
{
    LoginIdFld = AddField(TFieldKind::String, QStringLiteral("LoginId"), 20, true, QStringLiteral("登陆名"));
    // 255 characters leaves room for the 111-character stored hash.
    PasswordFld = AddField(TFieldKind::String, QStringLiteral("Password"), 255, false, QStringLiteral("密码"));
    NameFld = AddField(TFieldKind::String, QStringLiteral("Name"), 30, true, QStringLiteral("姓名"));
    ContactFld = AddField(TFieldKind::String, QStringLiteral("Contact"), 50, true, QStringLiteral("联系方式"));
    NoteFld = AddField(TFieldKind::String, QStringLiteral("Note"), 50, true, QStringLiteral("备注"));
    RightsFld = AddField(TFieldKind::Memo, QStringLiteral("Rights"), -1, true, QStringLiteral("权限"));
}

// sa never appears in this set, matching RefuseSa's refusal to manage it here.
void TOperatorSet::OpenAll() { Open(QStringLiteral("select * from operator where LoginId<>'sa'")); }

void TOperatorSet::AddOperator(const TOperator& op)
{
    // Both checks abort before anything is written, so an invalid or sa entry changes neither the
    // database nor the local rows.
    RefuseSa(op.LoginId);
    CheckOperatorInput(op);
    const QString stored = HashPassword(op.Password);
    Database().Execute(QStringLiteral("insert into operator(LoginId,[Password],Name,Contact,[Note],Rights)"
                                      "values(:LoginId,:Password,:Name,:Contact,:Note,:Rights)"),
                       {{QStringLiteral("LoginId"), op.LoginId},
                        {QStringLiteral("Password"), stored.isNull() ? QStringLiteral("") : stored},
                        {QStringLiteral("Name"), op.Name},
                        {QStringLiteral("Contact"), op.Contact},
                        {QStringLiteral("Note"), op.Note},
                        {QStringLiteral("Rights"), op.Rights}});
    // Creating the dataset when it is closed lets a first operator be appended. Cancel discards
    // any pending edit before the new row is started.
    if (!Active())
        m_ds->CreateDataSet();
    m_ds->Cancel();
    m_ds->Append();
    LoginIdFld->SetValue(op.LoginId);
    // The local row holds the hashed form, or a null value when the password was empty.
    PasswordFld->SetValue(stored);
    NameFld->SetValue(op.Name);
    ContactFld->SetValue(op.Contact);
    NoteFld->SetValue(op.Note);
    RightsFld->SetValue(op.Rights);
    m_ds->Post();
}

void TOperatorSet::UpdateOperator(const TOperator& op)
{
    RefuseSa(op.LoginId);
    CheckOperatorInput(op);
    TDBParameters params{{QStringLiteral("Name"), op.Name},
                         {QStringLiteral("Contact"), op.Contact},
                         {QStringLiteral("Note"), op.Note},
                         {QStringLiteral("Rights"), op.Rights},
                         {QStringLiteral("LoginId"), op.LoginId}};
    QString sql;
    QString stored;
    // An empty typed password leaves the stored one alone, using the statement that has no
    // Password column.
    if (op.Password.isEmpty()) {
        sql = QStringLiteral("update operator set Name=:Name,Contact=:Contact,[Note]=:Note,Rights=:Rights where LoginId=:LoginId");
    } else {
        stored = HashPassword(op.Password);
        params.append({QStringLiteral("Password"), stored});
        sql = QStringLiteral("update operator set [Password]=:Password,Name=:Name,Contact=:Contact,[Note]=:Note,Rights=:Rights where LoginId=:LoginId");
    }
    // Anything other than exactly one updated row means the operator is gone. Its local row is
    // dropped and the action aborted before the local edit below.
    if (Database().ExecSql(sql, params) != 1) {
        Prompter().Info(QStringLiteral("操作员 %1 不存在,可能已被删除.").arg(op.LoginId));
        DeleteLocal(QStringLiteral("LoginId"), op.LoginId);
        Abort();
    }
    if (m_ds->Active())
        m_ds->Cancel();
    // Positions on the local row with that login id, or appends one when it is missing.
    EditOrAppend(QStringLiteral("LoginId"), op.LoginId);
    // The local password is overwritten only when a new one was hashed above.
    if (!stored.isEmpty())
        PasswordFld->SetValue(stored);
    NameFld->SetValue(op.Name);
    ContactFld->SetValue(op.Contact);
    NoteFld->SetValue(op.Note);
    RightsFld->SetValue(op.Rights);
    m_ds->Post();
}

void TOperatorSet::DeleteOperator(const QString& loginId)
{
    RefuseSa(loginId);
    // The database row goes first, then the local copy. The row count is not consulted here.
    Database().Execute(QStringLiteral("delete from operator where LoginId=:LoginId"), {{QStringLiteral("LoginId"), loginId}});
    DeleteLocal(QStringLiteral("LoginId"), loginId);
}

// ---------------------------------------------------------------------------------------------

QHash<QString, TIconPos> ParseLayout(const QString& text)
{
    QHash<QString, TIconPos> positions;
    // Splitting on "\n" and trimming also strips the "\r" that LayoutText writes. A later line for
    // the same name replaces an earlier one.
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        const qsizetype eq = line.indexOf(u'=');
        // A line without "=" or starting with "=" is skipped. Example: "Sale=120,40" gives
        // (120,40), while "Sale=1,2,3" is skipped for having three numbers.
        if (eq <= 0)
            continue;
        const QString name = line.left(eq).trimmed();
        const QStringList xy = line.mid(eq + 1).split(u',');
        if (name.isEmpty() || xy.size() != 2)
            continue;
        bool okX = false;
        bool okY = false;
        TIconPos pos;
        pos.X = xy[0].trimmed().toInt(&okX);
        pos.Y = xy[1].trimmed().toInt(&okY);
        if (!okX || !okY)
            continue;
        if (pos.X == 0 && pos.Y == 0)
            pos = TIconPos(); // never placed: the default corner
        positions.insert(name, pos);
    }
    return positions;
}

QString LayoutText(const QStringList& actions, const QHash<QString, TIconPos>& positions)
{
    QStringList lines;
    lines.reserve(actions.size());
    for (const QString& action : actions) {
        // An action missing from positions gets 10,10. Positions whose action is not listed are
        // dropped from the text.
        const TIconPos pos = positions.value(action);
        lines << action + u'=' + QStringLiteral("%1,%2").arg(pos.X).arg(pos.Y);
    }
    return lines.join(QStringLiteral("\r\n"));
}

QString LoadLayoutText(const QString& loginId)
{
    const QString sql = QStringLiteral("select Menus from operator where LoginId=:LoginId");
    const QString own = Database().Scalar(sql, {{QStringLiteral("LoginId"), loginId}}).toString();
    // Text made only of whitespace counts as empty, so such a layout falls back to sa's.
    if (!own.trimmed().isEmpty())
        return own;
    return Database().Scalar(sql, {{QStringLiteral("LoginId"), kSa}}).toString();
}

void SaveLayoutText(const QString& loginId, const QString& text)
{
    // Writes to the row of that login id whatever text LayoutText produced.
    Database().Execute(QStringLiteral("update operator set Menus=:Menus where LoginId=:LoginId"),
                       {{QStringLiteral("Menus"), text}, {QStringLiteral("LoginId"), loginId}});
}
