#pragma once

// Shared by the selection, score entry and catalogue tests: the real windows on a fixture store,
// and the small acts a user performs on them.
#include "data/entry/statements.h"
#include "data/store/localdb.h"
#include "support/basics.h"
#include "support/fixture.h"
#include "support/modaldriver.h"
#include "support/recorder.h"
#include "support/storerows.h"
#include "support/tempstore.h"
#include "ui/app/forms.h"
#include "ui/app/mainfrm.h"
#include "ui/common/dbgrid.h"
#include "ui/scores/TOSIFIEDIT.h"
#include "ui/scores/inputscore.h"
#include "ui/select/kelasunit.h"
#include "ui/select/studentunit.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QToolButton>
#include <QtTest>
#include <functional>

// A fixture store with all eight windows created, the main window shown, and message boxes recorded.
class Windows {
public:
    Windows()
    {
        store.openWithFixture();
        createForms();
        mainfrm->show();
    }
    ~Windows() { destroyForms(); }
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;
    TempStore store;
    Recorder recorder;
};

// The texts of one grid column over the rows shown, in grid order.
inline QStringList columnTexts(DBGrid* grid, const QString& field)
{
    QStringList out;
    const int col = grid->fieldIndex(field);
    if (!grid->model() || col < 0)
        return out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (!grid->isRowHidden(r))
            out << grid->model()->index(r, col).data(Qt::EditRole).toString();
    return out;
}

// Field names (or titles) of the columns the grid shows, in order.
inline QStringList shownColumns(DBGrid* grid, bool titles)
{
    QStringList out;
    auto* m = grid->dataSet();
    for (int c = 0; m && c < m->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            out << (titles ? m->headerData(c, Qt::Horizontal).toString() : m->record().fieldName(c));
    return out;
}
inline QStringList shownFields(DBGrid* grid)
{
    return shownColumns(grid, false);
}
inline QStringList shownTitles(DBGrid* grid)
{
    return shownColumns(grid, true);
}

// The class dialog's step of a road: entry mode, the class at row, confirm.
inline std::function<void(QWidget*)> chooseClass(bool group, int row)
{
    return [group, row](QWidget* w) {
        auto* k = static_cast<Tkelasfrm*>(w);
        (group ? k->R1 : k->R2)->setChecked(true);
        k->DBTable->setCurrentRow(row);
        k->Addbtn->click();
    };
}

// main window → class (row classRow) → course or pupil (row pickRow) → score entry (act), then
// back out of both selection dialogs.
inline bool road(bool group, int classRow, int pickRow, const std::function<void(Tinputscorefrm*)>& act)
{
    ModalDriver d;
    d.when(QStringLiteral("Tkelasfrm"), chooseClass(group, classRow))
        .when(QStringLiteral("Tstudentfrm"),
              [pickRow](QWidget* w) {
                  auto* s = static_cast<Tstudentfrm*>(w);
                  s->DBTable->setCurrentRow(pickRow);
                  s->Addbtn->click();
              })
        .when(QStringLiteral("Tinputscorefrm"), [act](QWidget* w) { act(static_cast<Tinputscorefrm*>(w)); })
        .when(QStringLiteral("Tstudentfrm"),
              [](QWidget* w) { static_cast<Tstudentfrm*>(w)->RzBitBtn1->click(); })
        .when(QStringLiteral("Tkelasfrm"),
              [](QWidget* w) { static_cast<Tkelasfrm*>(w)->RzBitBtn1->click(); });
    mainfrm->inputscorebtn->click();
    const bool done = d.finished();
    if (!done)
        qWarning() << "steps never reached:" << d.pending();
    return done;
}

// A mouse click in the cell of row and field, as the user makes it.
inline void clickCell(DBGrid* grid, int row, const QString& field)
{
    const QModelIndex index = grid->model()->index(row, grid->fieldIndex(field));
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}

// Types text key by key (QTest::keyClicks refuses Persian letters).
inline void typeText(QWidget* w, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::KeyAction::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The entries of a box's list, in order.
inline QStringList items(QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// A catalogue sentence, stored as the editor stores it.
inline void addSentence(int grade, int course, const QString& text)
{
    store::exec(entry::catalogueInsertStatement(QString::number(grade), QString::number(course), text));
}
