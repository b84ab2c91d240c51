/*
 * Splits a server name into host, port and database with one anchored pattern and refuses any text
 * that does not fit it.
 */
#include "session/servername.h"

#include "platform/error.h"

#include <QRegularExpression>

namespace session {

ServerAddress parseServerName(const QString& serverName) {
    static const QRegularExpression form(QStringLiteral(
        R"(^(?://)?(\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9](?:[A-Za-z0-9.-]{0,252}))(?::([0-9]{1,5}))?/([A-Za-z_][A-Za-z0-9_$]{0,62})$)"));
    const QRegularExpressionMatch match = form.match(serverName.trimmed());
    // Five digits at most cannot overflow an int; 99999 fits the pattern and fails the range test.
    const int port = match.hasMatch() && match.hasCaptured(2) ? match.captured(2).toInt() : 5432;
    if (!match.hasMatch() || port < 1 || port > 65535)
        throw platform::Error(
            QStringLiteral("Nome do servidor inválido: \"%1\". Use servidor:porta/banco, por "
                           "exemplo db01.frigorifico:5432/suite.")
                .arg(serverName.left(120)));
    QString host = match.captured(1);
    // The brackets only delimit the address: "[::1]:5433/suite" gives host "::1".
    if (host.startsWith(u'['))
        host = host.mid(1, host.size() - 2);
    return {host, port, match.captured(3)};
}

} // namespace session
