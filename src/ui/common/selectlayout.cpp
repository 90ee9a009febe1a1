/*
 * Builds the shared pieces of a list dialog and steers keys between its filter box and its grid.
 * The makers return widgets owned by the parent passed in and keep no state. operationsBox and
 * fitOperations work as a pair: the box first covers its column, the caller places buttons as its
 * direct children and hides the unwanted ones, and then the box is shrunk down to those left.
 * routeListKeys returns false for an event it leaves alone, so that the caller's filter can pass
 * it on.
 */
#include "ui/common/selectlayout.h"

#include "data/common/fonts.h"
#include "ui/common/dbgrid.h"
#include "ui/common/images.h"

#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>

namespace selectlayout {

QFrame* gradientPanel(QWidget* parent, const QRect& geometry)
{
    auto* panel = new QFrame(parent);
    // The style sheet selects by this name, which keeps the gradient off the panel's children; the
    // two must match.
    panel->setObjectName(QStringLiteral("gradientPanel"));
    panel->setGeometry(geometry);
    panel->setStyleSheet(QStringLiteral(
        "#gradientPanel { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfefe, stop:1 #d6e2ee); }"));
    return panel;
}

DBGrid* listGrid(QWidget* parent, const QRect& geometry)
{
    auto* grid = new DBGrid(parent);
    grid->setObjectName(QStringLiteral("DBTable"));
    grid->setGeometry(geometry);
    grid->setShowGrid(true);
    // With no editor opening in a cell, a double click is free to confirm the row in
    // connectButtons.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setSectionsClickable(true);
    QFont titles(fonts::tahoma());
    titles.setPixelSize(11);
    grid->horizontalHeader()->setFont(titles);
    // The selection stays visible when the grid loses focus.
    QPalette p = grid->palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    grid->setPalette(p);
    return grid;
}

QPushButton* confirmButton(QWidget* parent)
{
    auto* b = new QPushButton(images::icon(images::Confirm), QStringLiteral("تایید"), parent);
    b->setObjectName(QStringLiteral("Addbtn"));
    b->setGeometry(10, 364, 112, 37);
    b->setIconSize(QSize(24, 24));
    b->setToolTip(QStringLiteral("جهت اعمال تغییرات انجام شده کلیک نمایید"));
    b->setDefault(true);
    b->setAutoDefault(false);
    return b;
}

QPushButton* cancelButton(QWidget* parent)
{
    auto* b = new QPushButton(images::icon(images::Cancel), QStringLiteral("انصراف"), parent);
    b->setObjectName(QStringLiteral("RzBitBtn1"));
    b->setGeometry(10, 407, 112, 37);
    b->setIconSize(QSize(24, 24));
    // Push buttons in a dialog start as auto-default; left so, this one would take Enter from the
    // confirm button when focused.
    b->setAutoDefault(false);
    return b;
}

QGroupBox* operationsBox(QWidget* column)
{
    auto* box = new QGroupBox(QStringLiteral("عملیات"), column);
    box->setObjectName(QStringLiteral("operations"));
    // Until fitted the box covers the column, so that buttons are placed in column coordinates.
    box->setGeometry(0, 0, column->width() - 5, column->height());
    return box;
}

void fitOperations(QGroupBox* box)
{
    const QWidget* column = box->parentWidget();
    const QList<QPushButton*> buttons = box->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
    // Starting from the full height, a box with no button shown shrinks to a strip for its title.
    int top = column->height();
    for (const QPushButton* b : buttons)
        if (!b->isHidden())
            top = qMin(top, box->y() + b->y());
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.textAlignment = box->alignment();
    const int title =
        box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, box).top();
    // With the box at 0, a column 450 high, the top button at 200 and contents starting at 18,
    // boxTop is 176. The button moves to 24 inside the box, still 200 in the column, and the box
    // becomes 272 high. A second call finds 200 again.
    const int boxTop = qMax(0, top - title - 6);
    // The buttons keep their places in the column as the box moves under them.
    for (QPushButton* b : buttons)
        b->move(b->x(), b->y() + box->y() - boxTop);
    box->setGeometry(box->x(), boxTop, box->width(), column->height() - boxTop - 2);
}

bool routeListKeys(QLineEdit* filter, DBGrid* grid, QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* k = static_cast<QKeyEvent*>(event);
    if (watched == filter && (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up)) {
        grid->moveCursor(k->key() == Qt::Key_Down ? 1 : -1);
        return true;
    }
    if (watched == grid) {
        const QString text = k->text();
        // Enter, Backspace, the space and shortcuts stay with the grid.
        if (!text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace() &&
            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            filter->setFocus();
            filter->insert(text);
            return true;
        }
    }
    return false;
}

} // namespace selectlayout
