#include "session/servertls.h"

#include "platform/error.h"
#include "session/connectoption.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>

namespace session {

namespace {

// The strict parse: four decimal parts without leading zeros for IPv4. The resolver also reads "0177.1"
// or "127.1" as addresses, and looks up as a name whatever it cannot read, which could be anywhere; such
// texts count as another machine.
bool isLoopbackAddress(const QString& host) {
    const QByteArray text = host.toUtf8();
    in_addr v4{};
    if (::inet_pton(AF_INET, text.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return ::inet_pton(AF_INET6, text.constData(), &v6) == 1 &&
           std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
}

} // namespace

bool isLocalHost(const QString& host) {
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || isLoopbackAddress(host) ||
           host.startsWith(u'/');
}

QString serverSslMode(const QString& host, const ModuleSettings& settings) {
    if (!settings.sslMode.isEmpty())
        return settings.sslMode;
    if (isLocalHost(host))
        return QStringLiteral("prefer");
    return settings.sslRootCert.isEmpty() ? QStringLiteral("require") : QStringLiteral("verify-full");
}

QString serverTlsOptions(const QString& host, const ModuleSettings& settings) {
    // The mode is quoted too: an unchecked one reaches libpq as one value, which it refuses by itself.
    const std::optional<QString> mode = quotedConnectOption(serverSslMode(host, settings));
    const std::optional<QString> rootCert = quotedConnectOption(settings.sslRootCert);
    if (!mode || !rootCert)
        throw platform::Error(QStringLiteral("As opções de TLS da configuração do módulo (SslMode, "
                                             "SslRootCert) não podem ir para a conexão."));
    QString options = QStringLiteral("sslmode=") + *mode;
    if (!settings.sslRootCert.isEmpty())
        options += QStringLiteral(";sslrootcert=") + *rootCert;
    return options;
}

} // namespace session
