#pragma once
// Shared pieces of the master-data tests: the logged-in operator, bills inserted by SQL so
// that master rows are referenced, and an editor hook that plays the operator's part.
#include "DbTest.h"

#include "core/Operator.h"
#include "data/Database.h"
#include "masterdata/MasterSet.h"

#include <QDate>
#include <functional>

// Logs an operator in for the scope (sa holds every right).
class TOperatorScope {
public:
    explicit TOperatorScope(const QString& loginId = QStringLiteral("sa"), const QString& rights = QString())
        : m_saved(CurrentOperator())
    {
        CurrentOperator() = TOperator();
        CurrentOperator().LoginId = loginId;
        CurrentOperator().Rights = rights;
    }
    ~TOperatorScope() { CurrentOperator() = m_saved; }

private:
    TOperator m_saved;
};

// A purchase bill header and lines, as the bill engine would store them.
inline void InsertBuy(int id, const QDate& date, const QVariant& supplierId = QVariant(), const QVariant& houseId = QVariant(),
                      const QVariant& buymanId = QVariant(), const QVariant& bizhongId = QVariant())
{
    Database().Execute(QStringLiteral("insert into buy(Id, Code, BizDate, Billman, ClientId, HouseId, TypeId, BuymanId, BizhongId) "
                                      "values(:Id, :Code, :BizDate, 'sa', :ClientId, :HouseId, 1, :BuymanId, :BizhongId)"),
                       {{QStringLiteral("Id"), id},
                        {QStringLiteral("Code"), QStringLiteral("CG%1").arg(id, 8, 10, QChar(u'0'))},
                        {QStringLiteral("BizDate"), date},
                        {QStringLiteral("ClientId"), supplierId},
                        {QStringLiteral("HouseId"), houseId},
                        {QStringLiteral("BuymanId"), buymanId},
                        {QStringLiteral("BizhongId"), bizhongId}});
}

inline void InsertBuyLine(int dlId, int mastId, int wareId, double price, double qty = 1)
{
    Database().Execute(QStringLiteral("insert into buydl(dlId, MastId, WareId, Qty, Price, Fund) values(:dlId, :MastId, :WareId, :Qty, :Price, :Fund)"),
                       {{QStringLiteral("dlId"), dlId},
                        {QStringLiteral("MastId"), mastId},
                        {QStringLiteral("WareId"), wareId},
                        {QStringLiteral("Qty"), qty},
                        {QStringLiteral("Price"), price},
                        {QStringLiteral("Fund"), price * qty}});
}

// Installs an editor for a list kind for the scope: edit changes the record the way the
// operator would type, then the editor presses 确定 (calls save) until it succeeds or gives up.
template <class TList>
class TEditorScope {
public:
    using R = typename TList::Record;
    explicit TEditorScope(std::function<void(R&)> edit)
    {
        TList::Editor() = [this, edit](R& record, const typename TList::TSaveFn& save) {
            ++Opened;
            Shown = record;
            if (edit)
                edit(record);
            return save(record);
        };
    }
    ~TEditorScope() { TList::Editor() = nullptr; }
    int Opened = 0;
    R Shown; // the record the editor was opened on
};

inline int Count(const QString& sql) { return Database().Scalar(sql).toInt(); }
