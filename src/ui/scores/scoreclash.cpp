#include "ui/scores/scoreclash.h"

#include "ui/common/images.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {
const int ChoiceColumn = 4;
} // namespace

ScoreClashDialog::ScoreClashDialog(const QList<registration::Row>& rows,
                               const QList<registration::Clash>& clashes, QWidget* parent)
    : QDialog(parent), m_clashes(clashes)
{
    setObjectName(QStringLiteral("ScoreClashDialog"));
    setWindowTitle(QStringLiteral("ردیف های تغییر کرده"));
    setLayoutDirection(Qt::RightToLeft);
    resize(900, 420);

    auto* note = new QLabel(
        QStringLiteral(
            "این ردیف ها از زمان باز شدن پنجره ورود نمرات در فایل اطلاعات تغییر کرده اند (در نسخه دیگری از برنامه یا با ادغام). برای هر ردیف مشخص کنید کدام مقدار بماند (علامت: مقدار این پنجره ثبت شود)."),
        this);
    note->setWordWrap(true);

    grid = new QTableWidget(clashes.size(), 5, this);
    grid->setHorizontalHeaderLabels({QStringLiteral("دانش آموز"), QStringLiteral("درس"),
                                     QStringLiteral("اکنون در فایل"), QStringLiteral("در این پنجره"),
                                     QStringLiteral("از این پنجره")});
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(true);
    for (int r = 0; r < clashes.size(); ++r) {
        const registration::Clash& c = clashes.at(r);
        const registration::Row& row = rows.at(c.row);
        const QStringList cells = {row.pupil, row.course, c.now.describe(), row.here.describe()};
        for (int col = 0; col < cells.size(); ++col)
            grid->setItem(r, col, new QTableWidgetItem(cells.at(col)));
        auto* choice = new QTableWidgetItem();
        choice->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        choice->setCheckState(c.takeHere ? Qt::Checked : Qt::Unchecked);
        grid->setItem(r, ChoiceColumn, choice);
    }
    grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    grid->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    grid->resizeRowsToContents();

    allNowbtn = new QPushButton(QStringLiteral("همه از فایل"), this);
    allHerebtn = new QPushButton(QStringLiteral("همه از این پنجره"), this);
    okbtn = new QPushButton(images::icon(images::Confirm), QStringLiteral("ثبت نمرات"), this);
    Cancelbtn = new QPushButton(images::icon(images::Cancel), QStringLiteral("انصراف"), this);
    okbtn->setDefault(true);
    connect(allNowbtn, &QPushButton::clicked, this, [this] { setAll(false); });
    connect(allHerebtn, &QPushButton::clicked, this, [this] { setAll(true); });
    connect(okbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancelbtn, &QPushButton::clicked, this, &QDialog::reject);
    // Space toggles the choice of the current row.
    connect(grid, &QTableWidget::itemActivated, this, [this](QTableWidgetItem* item) {
        QTableWidgetItem* c = grid->item(item->row(), ChoiceColumn);
        c->setCheckState(c->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(allNowbtn);
    buttons->addWidget(allHerebtn);
    buttons->addStretch();
    buttons->addWidget(okbtn);
    buttons->addWidget(Cancelbtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(grid);
    layout->addLayout(buttons);
}

void ScoreClashDialog::setAll(bool takeHere)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        grid->item(r, ChoiceColumn)->setCheckState(takeHere ? Qt::Checked : Qt::Unchecked);
}

QList<registration::Clash> ScoreClashDialog::clashes() const
{
    QList<registration::Clash> out = m_clashes;
    for (int r = 0; r < grid->rowCount() && r < out.size(); ++r)
        out[r].takeHere = grid->item(r, ChoiceColumn)->checkState() == Qt::Checked;
    return out;
}
