/*
 * Handlers run inside this call, so they can re-enter its caller.
 */
#include "platform/messages.h"

#include <QCoreApplication>

namespace platform {

void processMessages() {
    QCoreApplication::processEvents();
}

} // namespace platform
