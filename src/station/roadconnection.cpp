// A session lost mid-shift: the server ended it or went down, the network cut it, or it stopped answering.
// The road makes it anew by itself at the next reading, with nothing for the operator to do but read the
// carcass again; until the server answers, each reading says so and tries again. A loss met at any step
// clears the screen and says so on the message line; only a save it interrupted gets a box. A save whose
// commit was sent when the connection went is looked up on a new session, so that the operator is told
// whether it was recorded.
#include "station/road.h"

#include "platform/error.h"
#include "platform/logcategories.h"
#include "session/globallibrary.h"
#include "station/registroabatestore.h"

#include <QElapsedTimer>
#include <QScopeGuard>

namespace station {

namespace {

// A loss found this soon (a socket the server closed, a session it ended) leaves the reading time for a new
// session and its lookup; one found later (a silent link, past the statement's bound) is told at once.
constexpr qint64 newSessionWithinReadingMs = 2000;

// After a lost commit the new session is only looked for briefly: the operator waits for the answer.
constexpr int outcomeConnectSeconds = 2;

const QString warningCaption = QStringLiteral(".:: Advertência ::.");

} // namespace

void Road::renewSession(session::TGlobal_Library& library, int connectTimeoutSeconds) {
    // A new session holds nothing of the old one's key table: an age left unvalidated there is moot.
    ageLeftUnvalidated_.reset();
    library.reconnect(connectTimeoutSeconds);
}

void Road::readOnSession(const std::function<void()>& reading) {
    session::TGlobal_Library* const library = session::Global_Library;
    QElapsedTimer since;
    since.start();
    if (library && library->connectionLost())
        renewSession(*library, session::kServerConnectTimeoutSeconds);
    try {
        reading();
        return;
    } catch (const platform::ConnectionLost& loss) {
        // Found out only now: the server ended the session while the station waited. A lookup writes
        // nothing that lasts, so it runs once more on a new session.
        if (!library || since.elapsed() > newSessionWithinReadingMs)
            throw;
        library->noteLost(loss.detail());
    }
    renewSession(*library, session::kServerConnectTimeoutSeconds);
    reading();
}

QString Road::readAgainPrompt() const {
    return badgeStation() ? QStringLiteral("Leia o Crachá novamente.")
                          : QStringLiteral("Leia a Etiqueta novamente.");
}

void Road::reportLostConnection(const platform::ConnectionLost& loss, bool duringSave) {
    // Clearing the screen moves the focus, whose handlers may ask the lost session again: that loss is this
    // one.
    if (reportingLoss_)
        return;
    reportingLoss_ = true;
    const auto done = qScopeGuard([this] { reportingLoss_ = false; });
    if (session::Global_Library)
        session::Global_Library->noteLost(loss.detail());
    // The key table it would have narrowed went with the session.
    ageLeftUnvalidated_.reset();
    if (!duringSave) {
        // A reading or a step loses nothing: the message line says why the screen is empty, as for a code not
        // found.
        abandonLookup();
        clearScreen(QStringLiteral("Sem conexão com o banco de dados! ") + readAgainPrompt());
        HabilitaConfirma();
        requests_.dropTypedAhead = true;
        return;
    }
    clearScreen(QStringLiteral("Conexão perdida! Classificação NÃO gravada. ") + readAgainPrompt());
    warnOfLoss(loss, QStringLiteral("A classificação NÃO foi gravada. ") + readAgainPrompt());
}

void Road::warnOfLoss(const platform::ConnectionLost& loss, const QString& outcome) {
    requests_.dropTypedAhead = true;
    QString text = loss.message() + QChar(13) + outcome;
    if (!loss.detail().isEmpty())
        text += QChar(13) + loss.detail();
    requests_.warning = Screen::Warning{warningCaption, text};
}

void Road::reportLostCommit(const platform::CommitOutcomeUnknown& loss) {
    enum class Outcome { Recorded, NotRecorded, Unknown };
    Outcome outcome = Outcome::Unknown;
    const QString classification = classificationForLog();
    try {
        if (session::Global_Library) {
            session::Global_Library->noteLost(loss.detail());
            renewSession(*session::Global_Library, outcomeConnectSeconds);
            outcome = store_->lastSaveRecorded() ? Outcome::Recorded : Outcome::NotRecorded;
        }
    } catch (const platform::Error&) {
        // The server is still out of reach: the next reading tries again, and shows the class on file.
    }
    switch (outcome) {
    case Outcome::Recorded:
        qCInfo(platform::logStation).noquote()
            << QStringLiteral("classification saved (the connection was lost after its commit, which a new "
                              "session found on file): ") +
                   classification;
        clearScreen(waitingForReading());
        return;
    case Outcome::NotRecorded:
        qCWarning(platform::logStation).noquote()
            << QStringLiteral("classification NOT saved, the connection was lost during its commit: ") +
                   classification;
        reportLostConnection(loss, true);
        return;
    case Outcome::Unknown:
        qCWarning(platform::logStation).noquote()
            << QStringLiteral("classification perhaps NOT saved, the connection was lost during its commit "
                              "and no new session could tell: ") +
                   classification;
        clearScreen(QStringLiteral("Conexão perdida! Gravação NÃO confirmada. ") + readAgainPrompt());
        warnOfLoss(loss, QStringLiteral("Não foi possível saber se a classificação foi gravada. ") +
                             readAgainPrompt() + QStringLiteral(" A tela mostrará a idade gravada."));
        return;
    }
}

} // namespace station
