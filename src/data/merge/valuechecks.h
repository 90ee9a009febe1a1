#pragma once

#include <QByteArray>
#include <QString>
#include <sqlite3.h>

// The checks every value of the teacher's score and catalogue rows passes before it is merged, as
// typed input would.
namespace merge {

// A refused row's fault (faultOf()) as the user reads it.
QString faultText(int fault);

// A text the input fields would have taken: within the column's width, every character storable.
bool typeable(const QString& text);

// The same for the bytes SQLite holds: they must be UTF-8 that reads back as it is (a reading
// through the driver would have turned a stray byte or a noncharacter into U+FFFD unseen).
bool typeable(const QByteArray& utf8);

// What SQLite's length() gives for a text: the characters before the first NUL, a byte from 0xC0
// up taking the continuation bytes that follow it (a stray one counts alone).
qsizetype sqliteLength(const unsigned char* z);

// The columns of a score row as the checks read them: row id, the eight keys, the levels, the
// sentences.
const int KeyAt = 1, LevelAt = 9, SentenceAt = 13;

// The values of a row as SQLite gives them to a function of the program's.
class Values {
public:
    explicit Values(sqlite3_value** values) : m_values(values) {}
    int type(int i) const { return sqlite3_value_type(m_values[i]); }
    qint64 integer(int i) const { return sqlite3_value_int64(m_values[i]); }
    // A text's bytes as stored (meant to be UTF-8, not always so), ended by a NUL.
    const unsigned char* text(int i) const { return sqlite3_value_text(m_values[i]); }
    QByteArray bytes(int i) const
    {
        const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(m_values[i]));
        return QByteArray::fromRawData(t, sqlite3_value_bytes(m_values[i]));
    }

private:
    sqlite3_value** m_values;
};

// Why a row of the teacher's score table cannot be taken, as a number (0: it can), in the order
// the checks are made: keys whole numbers (1); levels blank, 0 or 1 (2), at most one of them ticked
// (3); sentences blank or texts of at most 100 characters as SQLite counts them (4), each one a text
// the input fields would have taken, counted in UTF-16 units as they count (5).
int faultOf(const Values& r);

} // namespace merge
