#include "suitedb/demoreference.h"

#include "suitedb/sqlite.h"

#include <cmath>

namespace suitedb::demo {

namespace {

// Dentition chronology: milk teeth, then pairs of permanent incisors.
constexpr AgeClass kAgeClasses[] = {
    {1, 0, "Dente de leite", 0, 12},
    {2, 1, "Dente de leite, pinças em muda", 13, 24},
    {3, 2, "2 dentes permanentes", 25, 30},
    {4, 4, "4 dentes permanentes", 31, 36},
    {5, 6, "6 dentes permanentes", 37, 42},
    {6, 8, "8 dentes permanentes", 43, 60},
    {7, 9, "Boca cheia com desgaste", 61, 240},
};

enum Genre : qint64 { Boi = 1, Touro, Garrote, Vaca, Novilha, Bufalo };

constexpr const char* kGenres[] = {"Boi", "Touro", "Garrote", "Vaca", "Novilha", "Búfalo"};

// The age classes each genre may be slaughtered in; buffaloes have no links (any age).
struct GenreAges {
    qint64 genre;
    qint64 firstClass;
    qint64 lastClass;
};
constexpr GenreAges kGenreAges[] = {
    {Garrote, 1, 3}, {Novilha, 1, 4}, {Boi, 2, 7}, {Touro, 3, 7}, {Vaca, 4, 7},
};

constexpr Species kSpecies[] = {
    {1, "Boi", Boi, "M", true, 24, 48},         {2, "Touro", Touro, "M", true, 30, 72},
    {3, "Garrote", Garrote, "M", true, 14, 28}, {4, "Vaca", Vaca, "F", true, 36, 120},
    {5, "Novilha", Novilha, "F", true, 14, 34}, {6, "Búfalo", Bufalo, "M", true, 24, 60},
    {7, "Búfala", Bufalo, "F", true, 30, 96},   {8, "Tourinho", Touro, "M", false, 18, 30},
};

constexpr const char* kMotives[][3] = {
    {"I#D.I.A.", "Idade divergente do DIA", "1"},
    {"S#D.I.A.", "Sexo divergente do DIA", "1"},
    {"R#D.I.A.", "Raça divergente do DIA", "1"},
    {"CRO#UE", "Cronologia fora da janela da União Europeia", "1"},
    {"CRO#CHN", "Cronologia fora da janela da China", "1"},
    {"CRO#HAL", "Cronologia fora da janela Halal", "1"},
    {"CRO#EUA", "Cronologia fora da janela dos Estados Unidos", "0"},
};

constexpr Destination kDestinations[] = {
    {kDomesticMarket, "MI", "Mercado Interno", false, 0, 0, nullptr, true, 48},
    {2, "EXP", "União Europeia", true, 0, 30, "CRO#UE", true, 25},
    {3, "CHN", "China", true, 0, 30, "CRO#CHN", true, 15},
    {4, "HAL", "Halal - Oriente Médio", true, 0, 42, "CRO#HAL", true, 10},
    {5, "EUA", "Estados Unidos", true, 0, 30, "CRO#EUA", false, 0},
};

struct DestinationMotive {
    qint64 destination;
    const char* motive;
    int disqualifies;
};
constexpr DestinationMotive kDestinationMotives[] = {
    {2, "I#D.I.A.", 1}, {2, "S#D.I.A.", 1}, {2, "R#D.I.A.", 0}, {2, "CRO#UE", 1},  {3, "I#D.I.A.", 1},
    {3, "CRO#CHN", 1},  {4, "I#D.I.A.", 0}, {4, "CRO#HAL", 1},  {5, "CRO#EUA", 1},
};

// A carcass refused by a destination's chronology window moves on: UE -> China -> Halal -> domestic.
struct NextDestination {
    qint64 from;
    const char* motive;
    qint64 to;
};
constexpr NextDestination kNextDestinations[] = {
    {2, "CRO#UE", 3}, {3, "CRO#CHN", 4}, {4, "CRO#HAL", 1}, {2, "I#D.I.A.", 1}, {3, "I#D.I.A.", 1},
};

struct TraceabilityCode {
    qint64 destination;
    const char* sigla;
    const char* identification;
};
constexpr TraceabilityCode kTraceabilityCodes[] = {
    {2, "NR", "NR-UE"},     {2, "SB", "SISBOV-UE"}, {2, "SB-EX", "SISBOV-EX-UE"},
    {3, "SB", "SISBOV-CN"}, {4, "NR", "NR-HALAL"},
};

constexpr const char* kBreeds[][2] = {
    {"NEL", "Nelore"},   {"ANG", "Angus"},   {"BRA", "Brahman"},
    {"GUZ", "Guzerá"},   {"TAB", "Tabapuã"}, {"CRZ", "Cruzamento industrial"},
    {"HER", "Hereford"}, {"SEN", "Senepol"}, {"MUR", "Murrah"},
};
constexpr qint64 kCattleBreeds[] = {1, 1, 1, 1, 2, 3, 4, 5, 6, 6, 7, 8}; // Nelore dominates

constexpr qint64 kSteers[] = {1};
constexpr qint64 kSteersAndBulls[] = {1, 2};
constexpr qint64 kCows[] = {4};
constexpr qint64 kCowsAndHeifers[] = {4, 5};
constexpr qint64 kYoungStock[] = {3, 5};
constexpr qint64 kBuffaloes[] = {6, 7};
constexpr qint64 kSteersAndCows[] = {1, 4};
constexpr std::span<const qint64> kOrderProfiles[] = {
    kSteers, kSteers, kSteersAndBulls, kCows, kCowsAndHeifers, kYoungStock, kBuffaloes, kSteersAndCows};

void insertParameters(sqlite3* db, qint64 company) {
    // Company 1 identifies by badge and validates chronology at this station; company 2 by label, comparing
    // age classes without tolerance and offering only the genres negotiated in the purchase order.
    sqlite::exec(db, "INSERT INTO PARAMETROS VALUES (1, 'C', 1, 2, 1, 2, 'CRO', 1);"
                     "INSERT INTO PARAMETROS VALUES (2, 'E', 2, 2, 0, NULL, 'CRO', 0);");
    if (company != 1 && company != 2) {
        sqlite::Statement other(db,
                                "INSERT INTO PARAMETROS SELECT ?1, METODO_IDENTIFICA_ANIMAL_ABATE, "
                                "ID_LAYOUT_ETQ_IDENTIFICA_ABATE, MODO_DESCLASSIFICACAO_RASTREAB, "
                                "UTILIZA_TOLERANCIA_DESCL_IDADE, TOLERANCIA_MES, PONTO_DESCLASS_CRONOLOGIA, "
                                "ABATE_GENERO_NAO_NEGOCIADO FROM PARAMETROS WHERE CODIGO_EMPRESA = 1");
        other.bind(1, company).run();
    }
}

void insertAges(sqlite3* db) {
    sqlite::Statement insert(db, "INSERT INTO IDADE VALUES (?1, ?2, ?3, ?4, ?5)");
    for (const AgeClass& a : kAgeClasses) {
        insert.bind(1, a.id).bind(2, a.code).bind(3, QString::fromUtf8(a.description));
        insert.bind(4, a.firstMonth).bind(5, a.lastMonth).run();
    }
}

void insertDestinations(sqlite3* db) {
    sqlite::Statement motive(db, "INSERT INTO MOTIVO_DESCLASSIFICACAO VALUES (?1, ?2, ?3)");
    for (const auto& m : kMotives)
        motive.bindUtf8(1, m[0]).bindUtf8(2, m[1]).bind(3, qint64{m[2][0] == '1'}).run();

    sqlite::Statement destination(db, "INSERT INTO DESTINO_ABATE VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    for (const Destination& d : kDestinations) {
        destination.bind(1, d.id).bindUtf8(2, d.sigla).bindUtf8(3, d.description);
        destination.bind(4, qint64{d.demandsChronology}).bind(8, qint64{d.active});
        if (d.demandsChronology)
            destination.bind(5, d.firstMonth).bind(6, d.lastMonth).bindUtf8(7, d.motive);
        else
            destination.bindNull(5).bindNull(6).bindNull(7);
        destination.run();
    }

    sqlite::Statement destinationMotive(db, "INSERT INTO DESTINO_ABATE_MOTIVO VALUES (?1, ?2, ?3)");
    for (const DestinationMotive& m : kDestinationMotives)
        destinationMotive.bind(1, m.destination).bindUtf8(2, m.motive).bind(3, m.disqualifies).run();

    sqlite::Statement next(db, "INSERT INTO PROXIMA_PROCEDENCIA VALUES (?1, ?2, ?3)");
    for (const NextDestination& n : kNextDestinations)
        next.bind(1, n.from).bindUtf8(2, n.motive).bind(3, n.to).run();

    sqlite::Statement code(db, "INSERT INTO SIGLA_IDENT_RASTREABILIDADE "
                               "(ID_DESTINO_PROCEDENCIA, SIGLA, IDENTIFICACAO_SIGLA) VALUES (?1, ?2, ?3)");
    for (const TraceabilityCode& c : kTraceabilityCodes)
        code.bind(1, c.destination).bindUtf8(2, c.sigla).bindUtf8(3, c.identification).run();
}

void insertGenres(sqlite3* db) {
    sqlite::Statement genre(db, "INSERT INTO GENERO VALUES (?1, ?2)");
    qint64 id = 1;
    for (const char* name : kGenres)
        genre.bind(1, id++).bindUtf8(2, name).run();

    sqlite::Statement link(db, "INSERT INTO GENERO_IDADE VALUES (?1, ?2)");
    for (const GenreAges& g : kGenreAges) {
        for (qint64 age = g.firstClass; age <= g.lastClass; ++age)
            link.bind(1, g.genre).bind(2, age).run();
    }

    sqlite::Statement species(db, "INSERT INTO ESPECIE_GADO VALUES (?1, ?2, ?3, ?4, ?5)");
    for (const Species& s : kSpecies) {
        species.bind(1, s.id).bindUtf8(2, s.description).bind(3, s.genre).bindUtf8(4, s.sex);
        species.bind(5, qint64{s.active}).run();
    }

    sqlite::Statement breed(db, "INSERT INTO RACA VALUES (?1, ?2, ?3)");
    id = 1;
    for (const auto& b : kBreeds)
        breed.bind(1, id++).bindUtf8(2, b[0]).bindUtf8(3, b[1]).run();
}

} // namespace

std::span<const AgeClass> ageClasses() {
    return kAgeClasses;
}
std::span<const Species> species() {
    return kSpecies;
}
std::span<const Destination> destinations() {
    return kDestinations;
}
std::span<const qint64> breeds() {
    return kCattleBreeds;
}
std::span<const std::span<const qint64>> orderProfiles() {
    return kOrderProfiles;
}

const AgeClass& ageClassOf(double months) {
    const int whole = static_cast<int>(std::floor(months));
    for (const AgeClass& a : kAgeClasses) {
        if (whole <= a.lastMonth)
            return a;
    }
    return kAgeClasses[std::size(kAgeClasses) - 1];
}

void insertReferenceData(sqlite3* db, qint64 company) {
    insertParameters(db, company);
    insertAges(db);
    insertDestinations(db);
    insertGenres(db);
}

} // namespace suitedb::demo
