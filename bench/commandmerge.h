#pragma once

// A teacher's file merged as the merge command runs it, every conflict settled with the teacher's
// value: the backup's copy made while the teacher's file is read, then the rows written.
#include "data/merge/merge.h"
#include "data/store/backup.h"

#include <QString>

namespace benchmerge {

struct Merged {
    int toTake = 0; // as the analysis counted them
    int taken = 0;  // as the write took them
};

inline Merged takingTheirs(const QString& teacher)
{
    backup::Pending pending(backup::storeHoldsEntries());
    merge::Plan plan = merge::analyse(teacher);
    for (merge::Conflict& c : plan.conflicts)
        c.takeTheirs = true;
    pending.finish();
    const int taken = merge::apply(plan).taken;
    return {plan.toTake, taken};
}

} // namespace benchmerge
