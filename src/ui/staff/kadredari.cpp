/*
 * Edits the two staff names of the school in one small form. Each program-made show loads the
 * stored names into the fields, confirming saves both together and closes the dialog, and
 * cancelling closes it without writing.
 */
#include "ui/staff/kadredari.h"

#include "data/common/fonts.h"
#include "data/entry/staff.h"
#include "data/store/localdb.h"
#include "data/store/schema.h"
#include "ui/common/guard.h"
#include "ui/common/images.h"
#include "ui/common/polish.h"
#include "ui/common/tabchain.h"
#include "ui/common/textlimit.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

Tkadredarifrm::Tkadredarifrm(QWidget* parent) : LazyDialog(parent)
{
    polish::setUpWindow(this, {.objectName = QStringLiteral("kadredarifrm"),
                               .title = QStringLiteral("مشخصات کادر اداری مدرسه"),
                               .size = QSize(453, 154),
                               .font = polish::windowFont()});
}

void Tkadredarifrm::build()
{
    buildControls();
    wireHandlers();
    // The chain starts at the lower field, mejraee, which is also where showEvent puts the focus.
    setTabChain({mejraee, modirname, form1btn, Cancelbtn});
}

void Tkadredarifrm::buildControls()
{
    auto* upper = new QGroupBox(this);
    upper->setGeometry(0, 0, 453, 89);
    auto* lower = new QGroupBox(this);
    // Fills the rest of the window under the upper box: 89 + 65 = 154.
    lower->setGeometry(0, 89, 453, 65);

    RzLabel10 = new QLabel(QStringLiteral("مدیر مدرسه :"), upper);
    RzLabel10->setGeometry(352, 18, 80, 21);
    RzLabel4 = new QLabel(QStringLiteral("معاون اجرایی :"), upper);
    RzLabel4->setGeometry(352, 52, 80, 21);
    // AlignAbsolute keeps the labels at the right edge; without it Qt mirrors AlignRight in a
    // right-to-left layout.
    for (QLabel* l : {RzLabel10, RzLabel4})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute);

    modirname = new QLineEdit(upper);
    modirname->setObjectName(QStringLiteral("modirname"));
    modirname->setGeometry(160, 18, 184, 21);
    mejraee = new QLineEdit(upper);
    mejraee->setObjectName(QStringLiteral("mejraee"));
    mejraee->setGeometry(160, 52, 184, 21);
    for (QLineEdit* e : {modirname, mejraee}) {
        polish::tooltipBase(e);
        // The object name doubles as the column name in schoolmanager, so renaming a field also
        // changes which column width limits its text.
        textlimit::limit(e, schema::width(QStringLiteral("schoolmanager"), e->objectName()));
    }

    form1btn = new QPushButton(images::icon(images::Confirm), QStringLiteral("تایید"), lower);
    form1btn->setGeometry(236, 14, 123, 37);
    Cancelbtn = new QPushButton(images::icon(images::Cancel), QStringLiteral("انصراف"), lower);
    Cancelbtn->setGeometry(94, 14, 123, 37);
    form1btn->setDefault(true);
}

void Tkadredarifrm::wireHandlers()
{
    connectGuarded(form1btn, &QPushButton::clicked, this, [this] { form1btnClick(); });
    connectGuarded(Cancelbtn, &QPushButton::clicked, this, [this] { CancelbtnClick(); });
}

void Tkadredarifrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A show event from the window system, such as a restore, must not reload the names over
    // unsaved typing.
    if (!event->spontaneous()) {
        mejraee->setFocus();
        guarded([this] { FormShow(); });
    }
}

// Reads the store anew, so text left from a cancelled edit is replaced.
void Tkadredarifrm::FormShow()
{
    const entry::Staff staff = entry::loadStaff();
    modirname->setText(staff.head);
    mejraee->setText(staff.deputy);
}

void Tkadredarifrm::form1btnClick()
{
    // The head comes first, then the deputy; both are strings, so a swap would still compile.
    // Should saving throw, accept() is not reached and the dialog stays open with the typed names.
    entry::saveStaff({modirname->text(), mejraee->text()});
    accept();
}

void Tkadredarifrm::CancelbtnClick()
{
    reject();
}
