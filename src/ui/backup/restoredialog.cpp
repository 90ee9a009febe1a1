/*
 * Lets the user pick one backup from a list and keeps the choice for the caller to read through
 * chosen(); nothing is restored here. The constructor creates the controls, lays them out and
 * connects them, in that order, because the later steps use the widgets made by the first. The
 * button's state, the button's click and the double click all ask chosen(), so a copy that is not
 * whole cannot be accepted by any of them.
 */
#include "ui/backup/restoredialog.h"

#include "data/common/persiantext.h"
#include "ui/common/images.h"
#include "ui/common/polish.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

RestoreDialog::RestoreDialog(const QList<restore::Backup>& backups, QWidget* parent)
    : QDialog(parent), m_backups(backups)
{
    polish::setUpWindow(this, {.objectName = QStringLiteral("RestoreDialog"),
                               .title = QStringLiteral("بازگردانی از نسخه پشتیبان"),
                               .sizing = polish::WindowSetUp::Sizing::Initial,
                               .size = QSize(640, 360)});
    buildControls();
    buildLayout();
    wireHandlers();
    // The starting row was made current before the signal was connected, so the button's state has
    // to be set once by hand.
    selectionChanged();
}

void RestoreDialog::buildControls()
{
    note = new QLabel(
        m_backups.isEmpty()
            ? QStringLiteral("کنار فایل اطلاعات نسخه پشتیبانی نیست.")
            : QStringLiteral(
                  "نسخه ای را برگزینید تا به جای فایل اطلاعات گذاشته شود. پیش از آن از فایل اطلاعات کنونی نسخه پشتیبان گرفته می شود."),
        this);
    note->setWordWrap(true);
    grid = new QTableWidget(int(m_backups.size()), 4, this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setHorizontalHeaderLabels({QStringLiteral("زمان"), QStringLiteral("دانش آموز"),
                                     QStringLiteral("ردیف با سطح"), QStringLiteral("فایل")});
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    // Grid row r shows m_backups.at(r), and chosen() maps back by the same number; sorting the
    // grid alone would return the wrong path.
    for (int r = 0; r < m_backups.size(); ++r) {
        const restore::Backup& b = m_backups.at(r);
        const QStringList cells{persian::digits(b.written.toString(QStringLiteral("yyyy/MM/dd HH:mm"))),
                                b.whole ? persian::number(b.pupils) : QStringLiteral("-"),
                                b.whole ? persian::number(b.rowsWithLevel) : QStringLiteral("-"),
                                QFileInfo(b.path).fileName() +
                                    (b.whole ? QString() : QStringLiteral(" (آسیب دیده)"))};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            // Without these flags a damaged copy is drawn greyed and a click does not select it.
            if (!b.whole)
                item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
            grid->setItem(r, c, item);
        }
    }
    // Starts on the first whole copy in the list. If none is whole, chosen() stays empty and the
    // button disabled.
    for (int r = 0; r < m_backups.size(); ++r)
        if (m_backups.at(r).whole) {
            grid->setCurrentCell(r, 0);
            break;
        }
    okbtn = new QPushButton(images::icon(images::Confirm), QStringLiteral("بازگردانی"), this);
    Cancelbtn = new QPushButton(images::icon(images::Cancel), QStringLiteral("انصراف"), this);
    okbtn->setDefault(true);
}

void RestoreDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Measured once the window's font is in place.
    grid->resizeColumnsToContents();
    // Twelve pixels of air for the first three columns; the last one is stretched over the
    // remaining width by the header.
    for (int c = 0; c < 3; ++c)
        grid->setColumnWidth(c, grid->columnWidth(c) + 12);
}

void RestoreDialog::buildLayout()
{
    polish::noteTableButtons(this, note, grid, {}, {okbtn, Cancelbtn});
}

void RestoreDialog::wireHandlers()
{
    connect(grid, &QTableWidget::currentCellChanged, this, &RestoreDialog::selectionChanged);
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this] {
        if (!chosen().isEmpty())
            accept();
    });
    connect(okbtn, &QPushButton::clicked, this, [this] {
        if (!chosen().isEmpty())
            accept();
    });
    connect(Cancelbtn, &QPushButton::clicked, this, &QDialog::reject);
}

void RestoreDialog::selectionChanged()
{
    okbtn->setEnabled(!chosen().isEmpty());
}

QString RestoreDialog::chosen() const
{
    // With no current row currentRow() is -1, and the range tests stop before at() is reached. A
    // damaged copy gives the same empty string as no choice.
    const int r = grid->currentRow();
    return r >= 0 && r < m_backups.size() && m_backups.at(r).whole ? m_backups.at(r).path : QString();
}
