/*
 * Links neighbours in pairs, a to b then b to c, in order.
 */
#include "ui/common/tabchain.h"

#include <QWidget>

void setTabChain(std::initializer_list<QWidget*> chain)
{
    QWidget* previous = nullptr;
    for (QWidget* w : chain) {
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}
