/*
 * Named lookup: the first table row for the name gives the member to index; an unknown name gives
 * null.
 */
#include "vok/css/Styles.h"

#include "vok/css/propertyTable.h"

namespace vok::css {

const Value* Styles::find(const char* propertyName) const {
    const PropertyRow* row = findProperty(propertyName);
    return row == nullptr ? nullptr : &(*this)[row->member];
}

}  // namespace vok::css
