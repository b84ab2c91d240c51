/*
 * Gives each injected fault a short readable label.
 */
#include "reliability/fault.h"

const char* faultName(Fault fault) {
    switch (fault) {
    case Fault::Interrupted:
        return "interrupted";
    case Fault::Refused:
        return "row refused";
    case Fault::Locked:
        return "locked by another writer";
    case Fault::CommitUndone:
        return "commit undone";
    case Fault::CommitRefused:
        return "commit refused";
    }
    // Reached only by a value outside the enumerators; a new enumerator needs its own case above.
    return "?";
}
