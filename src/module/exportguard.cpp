/*
 * Keeps one message for the latest call: cleared before the work, filled by whichever handler
 * catches, and read back as a raw pointer. No value means success, while an empty text still means
 * failure.
 */
#include "module/exportguard.h"

#include "platform/error.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace module {

namespace {

std::optional<QByteArray>& lastError() {
    static std::optional<QByteArray> message;
    return message;
}

void keep(const QString& message) {
    try {
        lastError() = message.toLocal8Bit();
    } catch (...) {
        lastError() = QByteArray(); // no memory for the message: an empty one still says the call failed
    }
}

} // namespace

void runEntryPoint(const std::function<void()>& work) noexcept {
    // Cleared first, because nothing after the work marks a success.
    lastError().reset();
    try {
        work();
    } catch (const platform::Error& e) {
        keep(e.message());
    } catch (const std::exception& e) {
        keep(QString::fromUtf8(e.what()));
    } catch (...) {
        keep(QStringLiteral("Erro desconhecido no módulo."));
    }
}

const char* lastErrorMessage() noexcept {
    return lastError() ? lastError()->constData() : nullptr;
}

} // namespace module
