#include "ui/merge/mergedialog.h"

#include "data/common/examturn.h"
#include "data/common/fonts.h"
#include "ui/common/images.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {
const int ChoiceColumn = 5;
} // namespace

MergeDialog::MergeDialog(const merge::Plan& plan, QWidget* parent) : QDialog(parent), m_plan(plan)
{
    setObjectName(QStringLiteral("MergeDialog"));
    setWindowTitle(QStringLiteral("ادغام اطلاعات معلمان"));
    setLayoutDirection(Qt::RightToLeft);
    resize(900, 480);

    buildControls();
    wireHandlers();
}

// One row per conflict: pupil, course, turn, both values, and the choice.
void MergeDialog::buildGrid()
{
    grid = new QTableWidget(m_plan.conflicts.size(), 6, this);
    grid->setHorizontalHeaderLabels({QStringLiteral("دانش آموز"), QStringLiteral("درس"),
                                     QStringLiteral("نوبت"), QStringLiteral("این نسخه"),
                                     QStringLiteral("نسخه دیگر"), QStringLiteral("از نسخه دیگر")});
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(true);
    for (int r = 0; r < m_plan.conflicts.size(); ++r) {
        const merge::Conflict& c = m_plan.conflicts.at(r);
        const QStringList cells = {c.pupil, c.course, examturn::name(c.exam), c.here.describe(),
                                   c.there.describe()};
        for (int col = 0; col < cells.size(); ++col)
            grid->setItem(r, col, new QTableWidgetItem(cells.at(col)));
        auto* choice = new QTableWidgetItem();
        choice->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        choice->setCheckState(c.takeTheirs ? Qt::Checked : Qt::Unchecked);
        grid->setItem(r, ChoiceColumn, choice);
    }
    grid->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    grid->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    grid->resizeRowsToContents();
}

// The note, the grid of conflicts and the buttons under it.
void MergeDialog::buildControls()
{
    auto* note = new QLabel(
        QStringLiteral(
            "این ردیف ها در دو نسخه به گونه ای متفاوت وارد شده اند. برای هر ردیف مشخص کنید کدام مقدار نگه داشته شود (علامت: از نسخه دیگر)."),
        this);
    note->setWordWrap(true);
    buildGrid();

    allOursbtn = new QPushButton(QStringLiteral("همه از این نسخه"), this);
    allTheirsbtn = new QPushButton(QStringLiteral("همه از نسخه دیگر"), this);
    okbtn = new QPushButton(images::icon(images::Confirm), QStringLiteral("تایید"), this);
    Cancelbtn = new QPushButton(images::icon(images::Cancel), QStringLiteral("انصراف"), this);
    okbtn->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(allOursbtn);
    buttons->addWidget(allTheirsbtn);
    buttons->addStretch();
    buttons->addWidget(okbtn);
    buttons->addWidget(Cancelbtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(grid);
    layout->addLayout(buttons);
}

void MergeDialog::wireHandlers()
{
    connect(allOursbtn, &QPushButton::clicked, this, [this] { setAll(false); });
    connect(allTheirsbtn, &QPushButton::clicked, this, [this] { setAll(true); });
    connect(okbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancelbtn, &QPushButton::clicked, this, &QDialog::reject);
    // Space toggles the choice of the current row.
    connect(grid, &QTableWidget::itemActivated, this, [this](QTableWidgetItem* item) {
        QTableWidgetItem* c = grid->item(item->row(), ChoiceColumn);
        c->setCheckState(c->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
}

void MergeDialog::setAll(bool takeTheirs)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        grid->item(r, ChoiceColumn)->setCheckState(takeTheirs ? Qt::Checked : Qt::Unchecked);
}

merge::Plan MergeDialog::plan() const
{
    merge::Plan p = m_plan;
    for (int r = 0; r < grid->rowCount() && r < p.conflicts.size(); ++r)
        p.conflicts[r].takeTheirs = grid->item(r, ChoiceColumn)->checkState() == Qt::Checked;
    return p;
}
