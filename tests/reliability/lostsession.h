#pragma once

// What the tests of a station that loses its session share: the messages it gives, its connection made
// through a relay, its sessions ended by the server, and the screen a failed reading or save leaves.

#include "support/stationfixture.h"

#include <QString>

class TcpRelay;

namespace lostsession {

inline const QString aguardando = QStringLiteral("Aguardando Leitura do Crachá!");
inline const QString semConexao =
    QStringLiteral("Sem conexão com o banco de dados! Leia o Crachá novamente.");
inline const QString naoGravada =
    QStringLiteral("Conexão perdida! Classificação NÃO gravada. Leia o Crachá novamente.");

// The station's connection, through a relay, to the fixture's database.
void conectaPorRelay(StationFixture& fx, const TcpRelay& relay);

// The station's sessions on the fixture's database ended by the server, as an administrator's command ends
// them; answers how many, once they are gone.
int encerraSessoesDaEstacao(StationFixture& fx);

// The screen as a failed save or reading leaves it: no record, "?" to read, the message given, the
// identification step with the focus.
void confereTelaVazia(TF_ClassificacaoCronologia* w, const QString& mensagem);

} // namespace lostsession
