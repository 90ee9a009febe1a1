#include "ui/common/selectlayout.h"

#include "data/common/fonts.h"
#include "ui/common/dbgrid.h"
#include "ui/common/images.h"

#include <QFrame>
#include <QHeaderView>
#include <QPushButton>

namespace selectlayout {

QFrame* gradientPanel(QWidget* parent, const QRect& geometry)
{
    auto* panel = new QFrame(parent);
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
    b->setAutoDefault(false);
    return b;
}

} // namespace selectlayout
