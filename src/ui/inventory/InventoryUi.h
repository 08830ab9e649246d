#pragma once
// Small layout helpers the stock windows share.
#include <QString>

#include <functional>

class QBoxLayout;
class QLayout;
class QWidget;
class TRep;
class TqdEdit;

// The box layout (searched below root) that holds w directly; nullptr when none does.
QBoxLayout* LayoutHolding(QLayout* root, QWidget* w);
// A read-only box showing a value (the goods and warehouse fields of the stock windows).
TqdEdit* ValueBox(const QString& objectName, const QString& text, QWidget* parent);
// How the stock reports print: the book print of the ledger (book) or the report print of the
// summaries, through the template chooser of group. Tests look at the job instead.
std::function<void(TRep& job, int group, bool book)>& StockPrintHook();
