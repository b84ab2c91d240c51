#pragma once

#include <QtGlobal>

#include <optional>

// The station's operation state. Empty at creation: no step (0), nothing found, nothing read.
struct TOperacao {
    qint32 atalhoAcionado = 0;       // the active step, one of the codes below
    bool achouProxSequencia = false; // the last lookup returned a record
    bool leuCracha = false;          // an identification was read and accepted for the record on screen
};

namespace station::atalho {

// The steps of atalhoAcionado. The function-key steps are held as the key's Windows virtual-key code,
// the value the station's key handlers store.
inline constexpr qint32 reinicio = 1;   // start of a cycle: clear the record, wait for the identification
inline constexpr qint32 cracha = 115;   // F4: identification (badge or label)
inline constexpr qint32 idade = 117;    // F6: age class entry
inline constexpr qint32 genero = 120;   // F9: genre choice
inline constexpr qint32 confirma = 123; // F12: confirmation
inline constexpr qint32 nenhum = -1;    // no step: the age was accepted, the confirmation is awaited

// The step of a Qt function key (F4, F6, F9, F12); nothing for any other key.
std::optional<qint32> daTecla(int qtKey);

} // namespace station::atalho
