/*
 * Asks the user, row by row, whether the value in the store or the one from the score window is to
 * stay. The dialog works on its own copy of the clashes and shows them in the same order, one grid
 * row each. Ticks live in the grid until clashes() merges them into the list it returns. Nothing
 * is written to the store here: the outcome is accept or reject plus that list.
 */
#include "ui/scores/scoreclash.h"

#include "ui/common/images.h"
#include "ui/common/polish.h"

#include <QLabel>
#include <QPushButton>

ScoreClashDialog::ScoreClashDialog(const QList<registration::Row>& rows,
                                   const QList<registration::Clash>& clashes, QWidget* parent)
    : QDialog(parent), m_clashes(clashes)
{
    polish::setUpWindow(this, {.objectName = QStringLiteral("ScoreClashDialog"),
                               .title = QStringLiteral("ردیف های تغییر کرده"),
                               .sizing = polish::WindowSetUp::Sizing::Initial,
                               .size = QSize(900, 420)});
    buildControls(rows);
    buildLayout();
    wireHandlers();
}

// One row per clash: pupil, course, the value in the store now, the window's, and the choice.
void ScoreClashDialog::buildControls(const QList<registration::Row>& rows)
{
    note = new QLabel(
        QStringLiteral(
            "این ردیف ها از زمان باز شدن پنجره ورود نمرات در فایل اطلاعات تغییر کرده اند (در نسخه دیگری از برنامه یا با ادغام). برای هر ردیف مشخص کنید کدام مقدار بماند (علامت: مقدار این پنجره ثبت شود)."),
        this);
    note->setWordWrap(true);

    grid =
        new ChoiceGrid({QStringLiteral("دانش آموز"), QStringLiteral("درس"), QStringLiteral("اکنون در فایل"),
                        QStringLiteral("در این پنجره"), QStringLiteral("از این پنجره")},
                       this);
    for (const registration::Clash& c : m_clashes) {
        // c.row is a position in rows, not in the grid: a first clash with c.row 7 stands in grid
        // row 0 but describes rows[7]. Both lists must therefore come from the same set of rows.
        const registration::Row& row = rows.at(c.row);
        grid->addChoice({row.pupil, row.course, c.now.describe(), row.here.describe()}, c.takeHere);
    }
    grid->stretchColumns({2, 3});
    grid->resizeRowsToContents();

    allNowbtn = new QPushButton(QStringLiteral("همه از فایل"), this);
    allHerebtn = new QPushButton(QStringLiteral("همه از این پنجره"), this);
    okbtn = new QPushButton(images::icon(images::Confirm), QStringLiteral("ثبت نمرات"), this);
    Cancelbtn = new QPushButton(images::icon(images::Cancel), QStringLiteral("انصراف"), this);
    okbtn->setDefault(true);
}

// The note, the grid and the buttons under it.
void ScoreClashDialog::buildLayout()
{
    polish::noteTableButtons(this, note, grid, {allNowbtn, allHerebtn}, {okbtn, Cancelbtn});
}

void ScoreClashDialog::wireHandlers()
{
    // A tick means the window's value wins, so false keeps the store's value in each row.
    connect(allNowbtn, &QPushButton::clicked, this, [this] { setAll(false); });
    connect(allHerebtn, &QPushButton::clicked, this, [this] { setAll(true); });
    connect(okbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancelbtn, &QPushButton::clicked, this, &QDialog::reject);
}

void ScoreClashDialog::setAll(bool takeHere)
{
    grid->setAll(takeHere);
}

QList<registration::Clash> ScoreClashDialog::clashes() const
{
    // Grid row r answers clash r, so the grid must keep the order it was filled in. With three
    // clashes and only the second ticked, takeHere comes back as false, true, false; m_clashes
    // itself stays as given.
    QList<registration::Clash> out = m_clashes;
    for (int r = 0; r < grid->rowCount() && r < out.size(); ++r)
        out[r].takeHere = grid->isTicked(r);
    return out;
}
