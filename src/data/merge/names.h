#pragma once

#include "data/store/localdb.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <utility>

namespace merge {

// Names of pupils and courses of this store, for the lists the user reads.
class Names {
public:
    Names();
    // First name, last name; empty when the pupil is not in this store.
    std::pair<QString, QString> of(const QVariant& code);
    QString pupilName(const QVariant& code);
    QString courseName(const QVariant& code, const QVariant& grade);
    static QString shown(const QVariant& v);
    // "pupil، course، نوبت اول": the turn named as the windows name it; a key that is not a whole
    // number as it stands.
    QString row(const QVariant& pupilCode, const QVariant& courseCode, const QVariant& grade,
                const QVariant& exam);
    static QString turn(const QVariant& exam);

private:
    QSqlQuery pupil{store::db()};
    QSqlQuery course{store::db()};
};

} // namespace merge
