#pragma once
// Small layout helpers the stock windows share.
#include "ui/reports/ReportPrint.h"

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
