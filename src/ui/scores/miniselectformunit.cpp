/*
 * Lets the user pick one course of the grade set in the item editor and puts its code and name
 * into that editor's fields. Showing the window runs the query again, so the list follows the
 * editor's present grade, and typing in the search box narrows the rows already loaded. Confirming
 * copies the current row and accepts; cancelling rejects and leaves the fields alone. The editor
 * is reached through TOSIFIEDITfrm, so it must exist before this window is shown.
 */
#include "ui/scores/miniselectformunit.h"

#include "data/entry/statements.h"
#include "data/store/localdb.h"
#include "ui/common/dbgrid.h"
#include "ui/common/forms.h"
#include "ui/common/gridfill.h"
#include "ui/common/guard.h"
#include "ui/common/handoff.h"
#include "ui/common/polish.h"
#include "ui/common/selectlayout.h"
#include "ui/common/tabchain.h"
#include "ui/scores/TOSIFIEDIT.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlQueryModel>

Tminiselectformfrm::Tminiselectformfrm(QWidget* parent) : LazyDialog(parent)
{
    polish::setUpWindow(this, {.objectName = QStringLiteral("miniselectformfrm"),
                               .title = QStringLiteral("انتخاب"),
                               .size = QSize(554, 454),
                               .flags = polish::FixedDialog,
                               .font = polish::windowFont()});
    // Owned by the dialog and reused: darspro clears and refills this one model.
    Query = new QSqlQueryModel(this);
}

void Tminiselectformfrm::build()
{
    buildControls();
    selectlayout::connectButtons(this);
    // Clearing the box in darspro also arrives here, which lifts the row filter left from the last
    // showing.
    connectGuarded(filteredt, &QLineEdit::textChanged, this,
                   [this](const QString& t) { DBTable->setRowFilter(t); });
    setTabChain({filteredt, DBTable, Addbtn, RzBitBtn1});
}

void Tminiselectformfrm::buildControls()
{
    RzPanel4 = selectlayout::gradientPanel(this, QRect(131, 0, 423, 454));
    RzGroupBox1 = new QGroupBox(RzPanel4);
    RzGroupBox1->setGeometry(0, 0, 423, 454);
    filteredt = new QLineEdit(RzGroupBox1);
    filteredt->setObjectName(QStringLiteral("filteredt"));
    filteredt->setGeometry(8, 16, 407, 21);
    filteredt->setClearButtonEnabled(true);
    filteredt->setPlaceholderText(QStringLiteral("جستجوی درس"));
    DBTable = selectlayout::listGrid(RzGroupBox1, QRect(1, 41, 421, 412));
    DBTable->setFilterFields({QStringLiteral("CourseCode"), QStringLiteral("CourseName")});
    filteredt->installEventFilter(this);
    DBTable->installEventFilter(this);
    RzGroupBox2 = new QGroupBox(this);
    RzGroupBox2->setGeometry(0, 0, 131, 454);
    operations = selectlayout::operationsBox(RzGroupBox2);
    Addbtn = selectlayout::confirmButton(operations);
    RzBitBtn1 = selectlayout::cancelButton(operations);
    selectlayout::fitOperations(operations);
}

void Tminiselectformfrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous event, such as restoring the minimised window, must not reload the list and
    // lose the filter and cursor.
    if (!event->spontaneous()) {
        DBTable->setFocus();
        guarded([this] { FormShow(); });
    }
}

void Tminiselectformfrm::FormShow()
{
    darspro();
}

void Tminiselectformfrm::darspro()
{
    // Each showing starts unfiltered: words typed for another grade would hide its courses.
    filteredt->clear();
    Query->clear();
    const QString grade = TOSIFIEDITfrm->gradeValue();
    // Without a grade there is nothing to list.
    if (grade.isEmpty()) {
        // The model was cleared above, so the grid shows no rows from an earlier grade.
        DBTable->setDataSet(Query);
        return;
    }
    store::openModel(Query, entry::pickerCourseStatement(grade));
    fillGrid(Query, DBTable, {QStringLiteral("کد درس"), QStringLiteral("نام درس")}, {}, {});
    // The cursor starts on the course the editor shows.
    const QString current = TOSIFIEDITfrm->coursecode->text().trimmed();
    // Codes are compared as text, so "07" in the editor does not find "7" in the list. Without a
    // match the loop ends and leaves the cursor alone.
    const int code = DBTable->fieldIndex(QStringLiteral("CourseCode"));
    for (int r = 0; r < Query->rowCount() && !current.isEmpty(); ++r)
        if (Query->data(Query->index(r, code)).toString() == current) {
            DBTable->setCurrentRow(r);
            break;
        }
}

void Tminiselectformfrm::AddbtnClick()
{
    // Every course filtered away: nothing to confirm.
    if (Query->rowCount() > 0 && DBTable->currentRow() < 0)
        return;
    // The check above stops only when rows exist but none is current; with no rows at all the
    // dialog still accepts.
    TOSIFIEDITfrm->coursecode->setText(DBTable->fieldText(QStringLiteral("CourseCode")));
    TOSIFIEDITfrm->coursename->setText(DBTable->fieldText(QStringLiteral("CourseName")));
    accept();
}

bool Tminiselectformfrm::eventFilter(QObject* watched, QEvent* event)
{
    // True means the key was used up moving between search box and list; other events take the
    // usual dialog path.
    if (selectlayout::routeListKeys(filteredt, DBTable, watched, event))
        return true;
    return QDialog::eventFilter(watched, event);
}

void Tminiselectformfrm::RzBitBtn1Click()
{
    reject();
}
