#pragma once

// The fixed rows of the demo plant: parameters, age classes, destinations and motives, genres, species,
// breeds and traceability codes.

#include "suitedb/demoplant.h"

#include <QtGlobal>

#include <span>

namespace suitedb::demo {

struct AgeClass {
    qint64 id;
    int code;
    const char* description;
    int firstMonth;
    int lastMonth;
};

struct Species {
    qint64 id;
    const char* description;
    qint64 genre;
    const char* sex;
    bool active;
    int youngestMonths; // ages at slaughter of this kind of animal
    int oldestMonths;
};

struct Destination {
    qint64 id;
    const char* sigla;
    const char* description;
    bool demandsChronology;
    int firstMonth;
    int lastMonth;
    const char* motive;
    bool active;
    int lotShare; // percent of the lots that go to it
};

inline constexpr qint64 kDomesticMarket = 1; // the destination of animals moved at the gutter

std::span<const AgeClass> ageClasses();
std::span<const Species> species();
std::span<const Destination> destinations();
std::span<const qint64> breeds(); // breed ids for cattle
inline constexpr qint64 kBuffaloBreed = 9;

// Species negotiated together in one purchase order.
std::span<const std::span<const qint64>> orderProfiles();

// The age class whose month range holds the age (the oldest class for older animals).
const AgeClass& ageClassOf(double months);

// The fixed rows, for a plant whose purchase orders belong to company.
void writeReferenceData(RowSink& sink, qint64 company);

} // namespace suitedb::demo
