#pragma once
// Small routines shared by every subsystem: bill numbers, money in capital numerals,
// the three standard message boxes and the date texts.
#include <QDate>
#include <QString>

class EDatabaseError;

// Two-letter prefixes of the bill tables.
namespace BillPrefix {
inline const QString Buy = QStringLiteral("CG");
inline const QString Sale = QStringLiteral("XS");
inline const QString Move = QStringLiteral("DB");
inline const QString Regulate = QStringLiteral("PD");
inline const QString Receipt = QStringLiteral("SK");
inline const QString Payment = QStringLiteral("FK");
inline const QString Shouldin = QStringLiteral("YS");
inline const QString Shouldout = QStringLiteral("YF");
inline const QString Income = QStringLiteral("SL");
inline const QString Outlay = QStringLiteral("FY");
inline const QString BnkTransfer = QStringLiteral("BT");
inline const QString Salemancut = QStringLiteral("ST");
} // namespace BillPrefix

// The next code of table for this month: prefix, yymm of the server's date and a sequence of
// at least four digits. Call it inside the saving transaction, just before the insert: it
// holds the table's allocation lock until that transaction ends.
QString NewBillCode(const QString& prefix, const QString& table);

// 1002003.04 -> 壹佰万贰仟零叁元零肆分; 0 -> empty. Negative amounts get "负" in front;
// amounts of 10 000 000 000 000 and above give an empty text.
QString MoneyInWords(double amount);

// Information box: "\r\n", the text and a tab.
void ShowInfo(const QString& text);
// OK/Cancel warning "\r您确定要删除 %s 吗?\t\t" (an empty name asks about 当前记录).
bool ConfirmDelete(const QString& name = QString());
// Yes/No question "\r" + text.
bool Confirm(const QString& text);

QDate FirstDayOfMonth();
QString DateText(const QDate& date);

// The referential-integrity message followed by the database's own text.
void ShowRefIntegrityError(const QString& databaseMessage);
// Runs a delete statement that should remove exactly one row. A refusal because other rows
// refer to the row shows the referential-integrity message and gives false.
bool ExecDelete(const QString& sql, const QString& keyName, const QVariant& key);
