/*
 * Searches strings backwards from the end, matching by STRING::compare rather than operator==.
 */
#include "vok/ArrayOfStrings.h"

namespace vok {

int ArrayOfStrings::findLast(const STRING& value) const {
    return findLastWhere([&value](const STRING& element) { return element.compare(value) == 0; });
}

}  // namespace vok
