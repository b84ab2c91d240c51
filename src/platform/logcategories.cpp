#include "platform/logcategories.h"

namespace platform {

// QtCriticalMsg: debug, info and warning are off until a rule turns them on.
Q_LOGGING_CATEGORY(logHost, "cronologia.host", QtCriticalMsg)
Q_LOGGING_CATEGORY(logSession, "cronologia.session", QtCriticalMsg)
Q_LOGGING_CATEGORY(logStation, "cronologia.station", QtCriticalMsg)
Q_LOGGING_CATEGORY(logReader, "cronologia.reader", QtCriticalMsg)

} // namespace platform
