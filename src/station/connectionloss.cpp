// A session lost mid-shift: the server ended it or went down, or the network cut it. The station makes it
// anew by itself at the next reading, with nothing for the operator to do but read the carcass again; until
// the server answers, each reading says so and tries again. A save the loss interrupted was undone by the
// server with the session, and the screen is cleared as after any failed save, so that only a carcass read
// on the new session is saved.
#include "station/classificacaocronologia.h"

#include "platform/dialogs.h"
#include "platform/error.h"
#include "session/globallibrary.h"

void TF_ClassificacaoCronologia::readOnSession(const std::function<void()>& reading) {
    session::TGlobal_Library* const library = session::Global_Library;
    if (library && library->connectionLost())
        library->reconnect();
    try {
        reading();
        return;
    } catch (const platform::ConnectionLost&) {
        // Found out only now: the server ended the session while the station waited. A lookup writes
        // nothing that lasts, so it runs once more on a new session.
        if (!library)
            throw;
    }
    library->reconnect();
    reading();
}

void TF_ClassificacaoCronologia::reportLostConnection(const platform::ConnectionLost& loss, bool duringSave) {
    const QString leiaDeNovo = estacaoCracha() ? QStringLiteral("Leia o Crachá novamente.")
                                               : QStringLiteral("Leia a Etiqueta novamente.");
    if (!duringSave) {
        // A reading loses nothing: the message line says why it found nothing, as for a code not found.
        abandonaBusca();
        limpaTela(QStringLiteral("Sem conexão com o banco de dados! ") + leiaDeNovo);
        return;
    }
    limpaTela(QStringLiteral("Conexão perdida! Classificação NÃO gravada. ") + leiaDeNovo);
    QString texto =
        loss.message() + QChar(13) + QStringLiteral("A classificação NÃO foi gravada. ") + leiaDeNovo;
    if (!loss.detail().isEmpty())
        texto += QChar(13) + loss.detail();
    platform::Dialogs::current().message(this, QStringLiteral(".:: Advertência ::."), texto,
                                         platform::MessageIcon::Warning);
}
