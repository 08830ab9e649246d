/*
 * Helpers for the stock windows: a depth-first search for the box layout that directly holds a
 * widget, and a factory for read-only value boxes.
 */
#include "InventoryUi.h"

#include "reports/Rep.h"
#include "reports/ReportPrint.h"

#include "core/QdControls.h"

#include <QBoxLayout>

QBoxLayout* LayoutHolding(QLayout* root, QWidget* w)
{
    if (!root)
        return nullptr;
    // A match in a layout that is not a box layout yields nullptr at once, and its children are
    // not searched.
    if (root->indexOf(w) >= 0)
        return qobject_cast<QBoxLayout*>(root);
    for (int i = 0; i < root->count(); ++i)
        if (QBoxLayout* found = LayoutHolding(root->itemAt(i)->layout(), w))
            return found;
    return nullptr;
}

TqdEdit* ValueBox(const QString& objectName, const QString& text, QWidget* parent)
{
    auto* e = new TqdEdit(parent);
    e->setObjectName(objectName);
    e->setReadOnly(true);
    e->setText(text);
    e->setCursorPosition(0);
    return e;
}

