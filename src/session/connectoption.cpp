/*
 * Quotes in one pass and gives up at the first character it cannot carry: a'b becomes 'a\'b', an
 * empty value ''.
 */
#include "session/connectoption.h"

namespace session {

std::optional<QString> quotedConnectOption(const QString& value) {
    QString quoted = QStringLiteral("'");
    for (const QChar c : value) {
        if (c == u';' || c.category() == QChar::Other_Control)
            return std::nullopt;
        if (c == u'\\' || c == u'\'')
            quoted += u'\\';
        quoted += c;
    }
    return quoted + u'\'';
}

} // namespace session
