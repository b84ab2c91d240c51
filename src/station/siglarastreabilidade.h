#pragma once

#include <QString>

// The identification text of each traceability code ("NR", "SB-EX", "SB") for the destination of the
// current lot. The ear tag is compared with SB_EX and SB; nothing compares NR.
struct TSiglaRastreabilidade {
    QString NR;
    QString SB_EX;
    QString SB;
};
