#pragma once

#include "station/nullable.h"
#include "station/registroabate.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace station {

// What the station's screen shows, as plain values: the road keeps it up to date and the window renders it.
// Texts the operator types reach it through the road, so that it always holds what the fields hold.
struct Screen {
    // The entries, in tab order.
    enum class Field : std::size_t { Identification, Sex, Age, Breed, Genre };
    static constexpr std::size_t fieldCount = 5;
    // The step markers.
    enum class Marker : std::size_t { Identification, Age, Genre, Confirmation };
    static constexpr std::size_t markerCount = 4;
    enum class MessageColour { White, Red };

    // The message line; a size of 0 is the line's own (nothing sets it back once set).
    QString message = QStringLiteral("-\n-");
    MessageColour messageColour = MessageColour::White;
    int messagePoints = 0;

    // The identification's caption and its marker's key.
    QString identificationCaption = QStringLiteral("Crachá");
    QString identificationKey = QStringLiteral("F4");

    // The step markers lit, and the entries open (a closed entry still shows its value).
    std::array<bool, markerCount> lit{};
    std::array<bool, fieldCount> open{true, false, false, false, false};
    bool confirmEnabled = false;

    // The lot summary and the slaughter sequence.
    QString lotSequence = QStringLiteral("?");
    QString lotNumber = QStringLiteral("?");
    QString lotQuantity = QStringLiteral("?");
    QString destination = QStringLiteral("?");
    QString slaughterSequence = QStringLiteral("?");
    // The slaughter date every lookup uses; invalid while none is set.
    QDate slaughterDate;

    // The entries' texts; the breed box holds one breed or none.
    QString identification = QStringLiteral("?");
    QString sex;
    QString age;
    std::optional<QString> breed;

    // The genre box: its rows and the key it shows (null: none). The revision changes whenever the road
    // sets either, so that the box is written only then and keeps what the operator chose in between.
    QList<TEspecieGado> genres;
    Nullable genreKey;
    int genreRevision = 0;

    // The age class legend, one class a line.
    QString legend = QStringLiteral("1 - Até 12 meses\n2 - 13 a 24 meses\n3 - 25 a 36 meses\n4 - Mais de 36 "
                                    "meses\n5 - \n6 - \n7 - ");

    // What the next render carries out once, and then drops.
    struct Warning {
        QString caption;
        QString text;
    };
    struct Requests {
        // The entry to take the focus, and the entry whose text is selected (so that typing replaces it).
        std::optional<Field> focus;
        std::optional<Field> select;
        // The keys typed ahead for a reading that failed are dropped before anything else reaches a field.
        bool dropTypedAhead = false;
        // A box the operator must acknowledge, shown once the screen behind it is drawn.
        std::optional<Warning> warning;
    };

    bool isLit(Marker marker) const { return lit[static_cast<std::size_t>(marker)]; }
    void light(Marker marker, bool on) { lit[static_cast<std::size_t>(marker)] = on; }
    bool isOpen(Field field) const { return open[static_cast<std::size_t>(field)]; }
    void setOpen(Field field, bool on) { open[static_cast<std::size_t>(field)] = on; }
};

} // namespace station
