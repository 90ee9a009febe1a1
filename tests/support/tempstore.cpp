/*
 * Points the store at a file in a temporary folder and closes it before that folder, a member
 * destroyed after the destructor's body, goes.
 */
#include "support/tempstore.h"

#include "data/store/localdb.h"
#include "support/fixture.h"

#include <QDir>

TempStore::TempStore()
{
    store::setPath(file());
}

TempStore::~TempStore()
{
    store::close();
}

QString TempStore::file() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("Kestrova.abs"));
}

QString TempStore::open()
{
    return store::openOrCreate().value_or(QString());
}

void TempStore::openWithFixture()
{
    open();
    fixture::build();
}
