// The reader's port without a device: the packet splitter only listens to its signals, which the fuzz target
// raises itself, so the serial port behind it (and Qt's serial port module) stays out of the build.
#include "platform/readerport.h"

namespace platform {

ComPort::ComPort(QObject* parent) : QObject(parent), serial_(nullptr) {}

ComPort::~ComPort() = default;

} // namespace platform
