/*
 * Shows the conflicts of a merge plan as rows with a tick each, and gives back a plan that carries
 * the user's choices. The constructor keeps its own copy of the plan and fills the grid from it;
 * from then on the ticks live in the grid alone, changed singly or through setAll(). plan() joins
 * the two again by row number, so rows and conflicts must stay in the same order.
 */
#include "ui/merge/mergedialog.h"

#include "data/common/examturn.h"
#include "ui/common/images.h"
#include "ui/common/polish.h"

#include <QLabel>
#include <QPushButton>

MergeDialog::MergeDialog(const merge::Plan& plan, QWidget* parent) : QDialog(parent), m_plan(plan)
{
    polish::setUpWindow(this, {.objectName = QStringLiteral("MergeDialog"),
                               .title = QStringLiteral("ادغام اطلاعات معلمان"),
                               .sizing = polish::WindowSetUp::Sizing::Initial,
                               .size = QSize(900, 480)});
    buildControls();
    buildLayout();
    wireHandlers();
}

// One row per conflict: class, pupil, course, turn, both values, and the choice.
void MergeDialog::buildGrid()
{
    grid = new ChoiceGrid({QStringLiteral("کلاس"), QStringLiteral("دانش آموز"), QStringLiteral("درس"),
                           QStringLiteral("نوبت"), QStringLiteral("این نسخه"), QStringLiteral("نسخه دیگر"),
                           QStringLiteral("از نسخه دیگر")},
                          this);
    // Row r stands for conflict r, which plan() relies on. Each tick starts from the takeTheirs
    // already in the plan.
    for (const merge::Conflict& c : m_plan.conflicts)
        grid->addChoice(
            {c.klass, c.pupil, c.course, examturn::name(c.exam), c.here.describe(), c.there.describe()},
            c.takeTheirs);
    // Columns count from 0: 4 and 5 are the two values compared, whose descriptions can be the
    // longest texts. The row heights are fitted after the widths are set, since wrapping depends
    // on them.
    grid->stretchColumns({4, 5});
    grid->resizeRowsToContents();
}

// The note, the grid of conflicts and the buttons under it.
void MergeDialog::buildControls()
{
    note = new QLabel(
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
}

void MergeDialog::buildLayout()
{
    polish::noteTableButtons(this, note, grid, {allOursbtn, allTheirsbtn}, {okbtn, Cancelbtn});
}

void MergeDialog::wireHandlers()
{
    connect(allOursbtn, &QPushButton::clicked, this, [this] { setAll(false); });
    connect(allTheirsbtn, &QPushButton::clicked, this, [this] { setAll(true); });
    connect(okbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancelbtn, &QPushButton::clicked, this, &QDialog::reject);
}

void MergeDialog::setAll(bool takeTheirs)
{
    grid->setAll(takeTheirs);
}

merge::Plan MergeDialog::plan() const
{
    // A copy is filled in, so m_plan keeps the choices it came with and the call can be repeated.
    // It does not look at how the dialog was closed: after a cancel the ticks are still returned,
    // and the caller must check the result.
    merge::Plan p = m_plan;
    // Bounded by both sizes; a conflict without a row would keep its original choice.
    for (int r = 0; r < grid->rowCount() && r < p.conflicts.size(); ++r)
        p.conflicts[r].takeTheirs = grid->isTicked(r);
    return p;
}
