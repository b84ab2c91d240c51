/*
 * Keeps the fixed rows of the plant in constant tables and writes them to a RowSink, while the
 * span accessors give the row generator views of the same tables. The rows refer to each other by
 * bare ids. Some ids stand in the row, others are counted from the row's position, so reordering
 * such a list changes what the references mean. writeReferenceData runs the writers in an order
 * that puts each referenced row before the rows that use it.
 */
#include "suitedb/demoreference.h"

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

// The values are the ids that writeGenres counts from 1 while walking kGenres, so both lists must
// keep the same order: Vaca is 4 here and fourth there.
enum Genre : qint64 { Boi = 1, Touro, Garrote, Vaca, Novilha, Bufalo };

constexpr const char* kGenres[] = {"Boi", "Touro", "Garrote", "Vaca", "Novilha", "Búfalo"};

// The age classes each genre may be slaughtered in; buffaloes have no links (any age).
struct GenreAges {
    qint64 genre;
    qint64 firstClass;
    qint64 lastClass;
};
// Both class ids are inclusive. {Garrote, 1, 3} becomes the rows (3, 1), (3, 2) and (3, 3) of
// GeneroIdade.
constexpr GenreAges kGenreAges[] = {
    {Garrote, 1, 3}, {Novilha, 1, 4}, {Boi, 2, 7}, {Touro, 3, 7}, {Vaca, 4, 7},
};

// The inactive species 8 is written like the others, with active 0, but no order profile names it.
constexpr Species kSpecies[] = {
    {1, "Boi", Boi, "M", true, 24, 48},         {2, "Touro", Touro, "M", true, 30, 72},
    {3, "Garrote", Garrote, "M", true, 14, 28}, {4, "Vaca", Vaca, "F", true, 36, 120},
    {5, "Novilha", Novilha, "F", true, 14, 34}, {6, "Búfalo", Bufalo, "M", true, 24, 60},
    {7, "Búfala", Bufalo, "F", true, 30, 96},   {8, "Tourinho", Touro, "M", false, 18, 30},
};

// The third column is a flag held as text, so that the array has one element type;
// writeDestinations turns "1" into 1 and other text into 0.
constexpr const char* kMotives[][3] = {
    {"I#D.I.A.", "Idade divergente do DIA", "1"},
    {"S#D.I.A.", "Sexo divergente do DIA", "1"},
    {"R#D.I.A.", "Raça divergente do DIA", "1"},
    {"CRO#UE", "Cronologia fora da janela da União Europeia", "1"},
    {"CRO#CHN", "Cronologia fora da janela da China", "1"},
    {"CRO#HAL", "Cronologia fora da janela Halal", "1"},
    {"CRO#EUA", "Cronologia fora da janela dos Estados Unidos", "0"},
};

// Where demandsChronology is false, the months and the motive are fillers that reach the sink as
// NULL. An inactive destination keeps its window and has a lot share of 0.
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
// The same motive can weigh differently by destination: I#D.I.A. disqualifies for 2 and 3 but not
// for 4.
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
// The pair of from and motive is unique and selects the row. An age divergence skips the chain and
// goes from 2 or 3 straight to 1. A pair without a row, such as 5 with CRO#EUA, has no next
// destination.
constexpr NextDestination kNextDestinations[] = {
    {2, "CRO#UE", 3}, {3, "CRO#CHN", 4}, {4, "CRO#HAL", 1}, {2, "I#D.I.A.", 1}, {3, "I#D.I.A.", 1},
};

struct TraceabilityCode {
    qint64 destination;
    const char* sigla;
    const char* identification;
};
// A sigla alone does not identify a row: SB stands under destinations 2 and 3 with different
// identifications.
constexpr TraceabilityCode kTraceabilityCodes[] = {
    {2, "NR", "NR-UE"},     {2, "SB", "SISBOV-UE"}, {2, "SB-EX", "SISBOV-EX-UE"},
    {3, "SB", "SISBOV-CN"}, {4, "NR", "NR-HALAL"},
};

// A breed's id is its position counted from 1. Murrah must stay ninth, because kBuffaloBreed is 9;
// insert new breeds after it.
constexpr const char* kBreeds[][2] = {
    {"NEL", "Nelore"},   {"ANG", "Angus"},   {"BRA", "Brahman"},
    {"GUZ", "Guzerá"},   {"TAB", "Tabapuã"}, {"CRZ", "Cruzamento industrial"},
    {"HER", "Hereford"}, {"SEN", "Senepol"}, {"MUR", "Murrah"},
};
// Repetition is the weight: in a uniform pick from the 12 entries, breed 1 comes up 4 times in 12
// and breed 6 twice. Breed 9 is left out, as buffaloes have their own constant.
constexpr qint64 kCattleBreeds[] = {1, 1, 1, 1, 2, 3, 4, 5, 6, 6, 7, 8}; // Nelore dominates

constexpr qint64 kSteers[] = {1};
constexpr qint64 kSteersAndBulls[] = {1, 2};
constexpr qint64 kCows[] = {4};
constexpr qint64 kCowsAndHeifers[] = {4, 5};
constexpr qint64 kYoungStock[] = {3, 5};
constexpr qint64 kBuffaloes[] = {6, 7};
constexpr qint64 kSteersAndCows[] = {1, 4};
// The spans own nothing and point at the arrays above, which live as long as the program. kSteers
// stands twice, so a uniform pick takes it 2 times in 8.
constexpr std::span<const qint64> kOrderProfiles[] = {
    kSteers, kSteers, kSteersAndBulls, kCows, kCowsAndHeifers, kYoungStock, kBuffaloes, kSteersAndCows};

// A null pointer becomes NULL, as for the motive of a destination without one.
Value text(const char* utf8) {
    return utf8 ? Value{QByteArray(utf8)} : Value{};
}

void writeParameters(RowSink& sink, qint64 company) {
    // Company 1 identifies by badge and validates chronology at this station; company 2 by label, comparing
    // age classes without tolerance and offering only the genres negotiated in the purchase order. Any other
    // company is set up as company 1.
    auto badgeCompany = [&sink](qint64 code) {
        sink.row(Table::Parametros,
                 {code, text("C"), qint64{1}, qint64{2}, qint64{1}, qint64{2}, text("CRO"), qint64{1}});
    };
    badgeCompany(1);
    sink.row(Table::Parametros,
             {qint64{2}, text("E"), qint64{2}, qint64{2}, qint64{0}, Value{}, text("CRO"), qint64{0}});
    // Rows 1 and 2 are already written, so only a further company adds one; without this test
    // company 1 would appear twice.
    if (company != 1 && company != 2)
        badgeCompany(company);
}

void writeAges(RowSink& sink) {
    for (const AgeClass& a : kAgeClasses) {
        sink.row(Table::Idade,
                 {a.id, qint64{a.code}, text(a.description), qint64{a.firstMonth}, qint64{a.lastMonth}});
    }
}

void writeDestinations(RowSink& sink) {
    // Motives and destinations go first, because the two link tables after them name both.
    for (const auto& m : kMotives)
        sink.row(Table::MotivoDesclassificacao, {text(m[0]), text(m[1]), qint64{m[2][0] == '1'}});

    for (const Destination& d : kDestinations) {
        const bool chronology = d.demandsChronology;
        sink.row(Table::DestinoAbate, {d.id, text(d.sigla), text(d.description), qint64{chronology},
                                       chronology ? Value{qint64{d.firstMonth}} : Value{},
                                       chronology ? Value{qint64{d.lastMonth}} : Value{},
                                       chronology ? text(d.motive) : Value{}, qint64{d.active}});
    }

    for (const DestinationMotive& m : kDestinationMotives)
        sink.row(Table::DestinoAbateMotivo, {m.destination, text(m.motive), qint64{m.disqualifies}});

    for (const NextDestination& n : kNextDestinations)
        sink.row(Table::ProximaProcedencia, {n.from, text(n.motive), n.to});

    qint64 id = 1;
    for (const TraceabilityCode& c : kTraceabilityCodes)
        sink.row(Table::SiglaIdentRastreabilidade,
                 {id++, c.destination, text(c.sigla), text(c.identification)});
}

void writeGenres(RowSink& sink) {
    qint64 id = 1;
    for (const char* name : kGenres)
        sink.row(Table::Genero, {id++, text(name)});

    // Writes one row for each class in the range, ends included: Boi with 2 to 7 gives six rows.
    for (const GenreAges& g : kGenreAges) {
        for (qint64 age = g.firstClass; age <= g.lastClass; ++age)
            sink.row(Table::GeneroIdade, {g.genre, age});
    }

    for (const Species& s : kSpecies)
        sink.row(Table::EspecieGado, {s.id, text(s.description), s.genre, text(s.sex), qint64{s.active}});

    // The count starts again for the breeds; the species in between carry their own ids.
    id = 1;
    for (const auto& b : kBreeds)
        sink.row(Table::Raca, {id++, text(b[0]), text(b[1])});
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

// Testing the upper bound is enough, because the classes ascend without gaps. The age is floored
// first: 12.9 months counts as 12 and stays in class 1, while the bare 12.9 would exceed lastMonth
// 12 and fall into class 2. Ages above 240 get the last class.
const AgeClass& ageClassOf(double months) {
    const int whole = static_cast<int>(std::floor(months));
    for (const AgeClass& a : kAgeClasses) {
        if (whole <= a.lastMonth)
            return a;
    }
    return kAgeClasses[std::size(kAgeClasses) - 1];
}

// Ages must precede genres, since GeneroIdade links a genre to an age class.
void writeReferenceData(RowSink& sink, qint64 company) {
    writeParameters(sink, company);
    writeAges(sink);
    writeDestinations(sink);
    writeGenres(sink);
}

} // namespace suitedb::demo
