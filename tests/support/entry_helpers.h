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
#include <QCompleter>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStyledItemDelegate>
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

// One grid column as the grid paints it (under a Persian locale, whose group separators must not
// reach a code), over the rows shown, in grid order.
// What a sentence box's completer offers, in its order.
inline QStringList offered(QComboBox* box)
{
    QStringList out;
    QAbstractItemModel* m = box->completer()->completionModel();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, 0).data().toString();
    return out;
}

inline QStringList paintedTexts(DBGrid* grid, const QString& field)
{
    QStringList out;
    const int col = grid->fieldIndex(field);
    QAbstractItemModel* m = grid->model();
    for (int r = 0; col >= 0 && r < m->rowCount(); ++r)
        if (!grid->isRowHidden(r)) {
            const QModelIndex i = m->index(r, col);
            auto* d = qobject_cast<QStyledItemDelegate*>(grid->itemDelegateForIndex(i));
            out << (d ? d->displayText(i.data(), QLocale(QLocale::Persian, QLocale::Iran)) : QString());
        }
    return out;
}

// What is amiss with a list dialog's «عملیات» box, empty when nothing: one box of that title, holding
// exactly the buttons given and nothing else shown, whose title stands right above the top one.
inline QString operationsAmiss(QWidget* dialog, const QList<const QPushButton*>& buttons)
{
    QList<QGroupBox*> titled;
    for (QGroupBox* b : dialog->findChildren<QGroupBox*>())
        if (b->title() == u8("عملیات") && b->isVisible())
            titled << b;
    if (titled.size() != 1)
        return QStringLiteral("%1 boxes titled").arg(titled.size());
    const QGroupBox* box = titled.first();
    int top = box->height();
    for (const QWidget* w : box->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        auto* b = qobject_cast<const QPushButton*>(w);
        if (!b || !buttons.contains(b))
            return QStringLiteral("also shown in the box: %1").arg(w->metaObject()->className());
        top = qMin(top, w->mapTo(box, QPoint(0, 0)).y());
    }
    for (const QPushButton* b : buttons)
        if (!box->isAncestorOf(b) || !b->isVisible())
            return QStringLiteral("not shown in the box: %1").arg(b->text());
    const int band = top - box->fontMetrics().height();
    if (band > 24)
        return QStringLiteral("%1 px empty under the title").arg(band);
    return QString();
}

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
