#include "platform/typemapping.h"

namespace platform {

TargetType mapType(SourceType type, int precision, int scale) {
    switch (type) {
    case SourceType::FmtBCD:
        if (precision >= 0 && precision <= 38 && scale >= 1 && scale <= 38)
            return TargetType::Double;
        return TargetType::Default;
    case SourceType::BCD:
        if (scale != 0)
            return TargetType::Default;
        if (precision >= 0 && precision <= 2)
            return TargetType::Int8;
        if (precision >= 3 && precision <= 4)
            return TargetType::Int16;
        if (precision >= 5 && precision <= 8)
            return TargetType::Int32;
        return TargetType::Default;
    case SourceType::DateTime:
        return TargetType::DateTimeStamp;
    case SourceType::Other:
        break;
    }
    return TargetType::Default;
}

SourceType numericSourceType(int scale) {
    return scale > 0 ? SourceType::FmtBCD : SourceType::BCD;
}

} // namespace platform
