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
    Query = new QSqlQueryModel(this);
}

void Tminiselectformfrm::build()
{
    buildControls();
    selectlayout::connectButtons(this);
    setTabChain({DBTable, Addbtn, RzBitBtn1});
}

void Tminiselectformfrm::buildControls()
{
    RzPanel4 = selectlayout::gradientPanel(this, QRect(131, 0, 423, 454));
    RzGroupBox1 = new QGroupBox(RzPanel4);
    RzGroupBox1->setGeometry(0, 0, 423, 454);
    DBTable = selectlayout::listGrid(RzGroupBox1, QRect(1, 14, 421, 439));
    RzGroupBox2 = new QGroupBox(QStringLiteral("عملیات"), this);
    RzGroupBox2->setGeometry(0, 0, 131, 454);
    Addbtn = selectlayout::confirmButton(RzGroupBox2);
    RzBitBtn1 = selectlayout::cancelButton(RzGroupBox2);
}

void Tminiselectformfrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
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
    Query->clear();
    const QString grade = TOSIFIEDITfrm->gradeValue();
    // Without a grade there is nothing to list.
    if (grade.isEmpty()) {
        DBTable->setDataSet(Query);
        return;
    }
    store::openModel(Query, entry::pickerCourseStatement(grade));
    fillGrid(Query, DBTable, {QStringLiteral("کد درس"), QStringLiteral("نام درس")}, {}, {});
    // The cursor starts on the course the editor shows.
    const QString current = TOSIFIEDITfrm->coursecode->text().trimmed();
    const int code = DBTable->fieldIndex(QStringLiteral("CourseCode"));
    for (int r = 0; r < Query->rowCount() && !current.isEmpty(); ++r)
        if (Query->data(Query->index(r, code)).toString() == current) {
            DBTable->setCurrentRow(r);
            break;
        }
}

void Tminiselectformfrm::AddbtnClick()
{
    TOSIFIEDITfrm->coursecode->setText(DBTable->fieldText(QStringLiteral("CourseCode")));
    TOSIFIEDITfrm->coursename->setText(DBTable->fieldText(QStringLiteral("CourseName")));
    accept();
}

void Tminiselectformfrm::RzBitBtn1Click()
{
    reject();
}
