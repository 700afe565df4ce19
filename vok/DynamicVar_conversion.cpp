// DynamicVar's conversions to text, integer and double.
#include <cmath>
#include <cstdint>

#include "vok/DynamicVar.h"
#include "vok/exceptions.h"
#include "vok/formatNumber.h"
#include "vok/textToNumber.h"

namespace vok {

STRING DynamicVar::toString() const {
    switch (type) {
        case TYPE_EMPTY:
            return STRING();
        case TYPE_STRING:
            return value.string;
        case TYPE_INTEGER:
            return formatNumber<std::int64_t>(value.integer, 0, '0', '\0');
        case TYPE_DOUBLE:
            return formatFloat(value.real, 0, -1, '\0');
        default:
            throw InvalidConversionError();
    }
}

int DynamicVar::toInt() const {
    switch (type) {
        case TYPE_EMPTY:
            return 0;
        case TYPE_STRING:
            return value.string.isEmpty() ? 0 : textToValue<int>(value.string.c_str(), 10);
        case TYPE_INTEGER:
            // The low 32 bits, as a 32-bit field has always read a 64-bit value.
            return static_cast<int>(static_cast<std::uint32_t>(value.integer));
        case TYPE_DOUBLE: {
            // Truncated toward zero; a double that no int can hold is refused rather than
            // converted with undefined behaviour.
            const double truncated = std::trunc(value.real);
            if (!(truncated >= -2147483648.0 && truncated <= 2147483647.0)) throw InvalidConversionError();
            return static_cast<int>(truncated);
        }
        default:
            throw InvalidConversionError();
    }
}

double DynamicVar::toDouble() const {
    switch (type) {
        case TYPE_EMPTY:
            return 0.0;
        case TYPE_STRING:
            return value.string.isEmpty() ? 0.0 : textToValue<double>(value.string.c_str());
        case TYPE_INTEGER:
            return static_cast<double>(value.integer);
        case TYPE_DOUBLE:
            return value.real;
        default:
            throw InvalidConversionError();
    }
}

}  // namespace vok
