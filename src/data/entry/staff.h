#pragma once

#include <QString>

// The head's and the executive deputy's names, as the staff dialog shows and saves them.
namespace entry {

struct Staff {
    QString head;
    QString deputy;
};

// Both empty when none are stored.
Staff loadStaff();
// A name longer than its column is refused before anything is written.
void saveStaff(const Staff& staff);

} // namespace entry
