#pragma once

#include "station/nullable.h"
#include "station/parametros.h"
#include "station/registroabate.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The disqualification rules that need no database: the DIA age rule and the chronology window, and the
// walk of the chronology motive chain over a step supplied by the caller.
namespace station::desclassificacao {

// The motive recorded for an age disqualification against the DIA.
inline constexpr char motivoIdadeDIA[] = "I#D.I.A.";
// The chronology control point: the value of ponto_desclass_cronologia that switches the window rule on, and
// the control point of the anomalies this station records.
inline constexpr char pontoCronologia[] = "CRO";

// Whether the entered age class disqualifies the animal against its DIA record.
bool idadeDesclassificadaPeloDIA(const TParametros& parametros, const TRegistroAbate& registro);

// The motives a record's destination is asked whether it disqualifies under: the age motive, and its
// chronology motive (a destination without one is asked about the age motive instead). None for a record
// without a lot or a destination.
QStringList motivosValidados(const TRegistroAbate& registro);

// Whether the chronology window applies at this station to the record's destination.
bool janelaCronologiaAplica(const TParametros& parametros, const TDestino& destino);
// Whether the class's last month lies outside the destination's window (both bounds inside).
bool foraDaJanela(const TDestino& destino, const Nullable& faixaFinal);

// One step of the motive chain: the destination the animal moves to under a motive from a destination,
// when that destination also refuses the animal's age.
struct ProximoDestino {
    QString motivo;          // its chronology motive (empty when it names none)
    Nullable idDestinoAbate; // its key
};
using PassoCadeia =
    std::function<std::optional<ProximoDestino>(const QString& motivo, const Nullable& idDestino)>;

// Steps beyond this many end the chain where it stands.
inline constexpr int maximoPassosCadeia = 64;

// Follows the chain from a motive at a destination and answers the last motive reached: the motive of the
// last destination that also refuses the age, or the starting motive. The chain ends on no next
// destination, on a next destination without a motive, on a next motive equal to the current one, and on
// a motive and destination already visited (a cycle of any length): it then stays on the last motive
// reached before the repeat. It never takes more than maximoPassosCadeia steps.
QString seguirCadeiaMotivo(const QString& motivo, const Nullable& idDestino, const PassoCadeia& proximo);

} // namespace station::desclassificacao
