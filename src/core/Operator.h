#pragma once
// Operators, their rights and the login. The logged-in operator decides which windows open
// and who may enter and approve bills.
#include "data/RecordSet.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <functional>

struct TOperator {
    QString LoginId;
    QString Password; // as stored: a salted hash (or, in an old database, the plain text)
    QString Name;
    QString Contact;
    QString Note;
    QString Rights; // ",9,,14,,10002,"
};

// The logged-in operator.
TOperator& CurrentOperator();

// Right numbers with a name where code refers to them.
namespace Rights {
constexpr int Options = 8;
constexpr int ClearData = -9;
constexpr int Company = 10000;
constexpr int Operators = 100001;
constexpr int Print = 10002;
constexpr int PrintDesign = 10003;
constexpr int Export = 10004;
constexpr int Backup = 10005;
constexpr int SaveGridLayout = 10006;
constexpr int ToolLinks = 10007;
constexpr int ChooseColumns = 10008;
constexpr int SeeCost = 48;
} // namespace Rights

// The rights of the operator window, in its order.
struct TRightItem {
    QString Caption;
    int Number;
};
const QVector<TRightItem>& RightItems();
// ",n," for every ticked number in list order.
QString RightsText(const QVector<int>& numbers);

bool HasRight(const TOperator& op, int number);
// Shows "对不起,您没有该功能的操作权限,请与管理员联系(%d)." when the right is missing and, with
// abort, ends the action (EAbort). Returns HasRight.
bool CheckRight(const TOperator& op, int number, bool abort = true);
bool CheckRight(int number, bool abort = true); // the current operator
// Only sa: "只有系统用户(sa)才能执行此操作." and EAbort otherwise.
void RequireSa(const TOperator& op);

// Fills op when exactly one row has that login id; otherwise op stays as it was.
bool LoadOperator(TOperator& op, const QString& loginId);
// True when op has a login id and password matches the stored password (hash or old plain text).
bool CheckPassword(const TOperator& op, const QString& password);
// The stored form of a password: "pbkdf2$<iterations>$<salt hex>$<hash hex>"; empty stays empty.
// PBKDF2-HMAC-SHA256 with a random 16-byte salt; a check reads the count from the stored text,
// so raising it later only affects passwords set afterwards.
constexpr int PasswordHashIterations = 100000;
QString HashPassword(const QString& password);
bool IsPasswordHash(const QString& stored);
// How an old database's plain password is told from a hash: this program writes every
// password as "pbkdf2$..." and rewrites a plain one at its first login, so a stored text that
// begins with "pbkdf2$" but does not parse is a damaged hash and matches no password; any other
// non-empty text is an old plain password.
bool IsOldPlainPassword(const QString& stored);
// Loads and checks; on success fills op, rewrites an old plain password as a hash. Consecutive
// failures of one login id (in this process) wait LoginDelayMs(failures) before answering.
bool TryLogin(TOperator& op, const QString& loginId, const QString& password);
// 0 for the first two misses, then 1 s, 2 s, 4 s ... up to 30 s.
int LoginDelayMs(int failures);
int LoginFailureCount(const QString& loginId);
// How the delay is spent (a sleep; tests record it instead). Returns the previous one.
using TLoginWait = std::function<void(int ms)>;
TLoginWait SetLoginWait(TLoginWait wait);
// Three command-line arguments log in without a window: login id and password.
bool CommandLineLogin(const QStringList& arguments, TOperator& op);
// Checks the current password and stores the new one; messages as the password window shows them
// are the caller's. Returns false when the current password does not match.
bool ChangePassword(TOperator& op, const QString& current, const QString& newPassword);

// All operators except sa.
class TOperatorSet : public TRecordSet {
    Q_OBJECT
public:
    explicit TOperatorSet(QObject* owner = nullptr);
    void OpenAll();
    // Password is the typed one; it is stored hashed. UpdateOperator with an empty password
    // keeps the stored one.
    void AddOperator(const TOperator& op);
    void UpdateOperator(const TOperator& op);
    void DeleteOperator(const QString& loginId);
    TField* LoginIdFld;
    TField* PasswordFld;
    TField* NameFld;
    TField* ContactFld;
    TField* NoteFld;
    TField* RightsFld;
};

// Desktop layout text of operator.Menus: "Action=x,y" lines. ParseLayout skips malformed lines
// and turns "0,0" (never placed) into 10,10; an action without a line reads as 10,10 through
// positions.value(action), the default TIconPos.
struct TIconPos {
    int X = 10;
    int Y = 10;
};
QHash<QString, TIconPos> ParseLayout(const QString& text);
QString LayoutText(const QStringList& actions, const QHash<QString, TIconPos>& positions);
// The operator's layout, or sa's when the operator's is empty.
QString LoadLayoutText(const QString& loginId);
void SaveLayoutText(const QString& loginId, const QString& text);
