// The table that maps CSS property names to members of Styles.
#pragma once

#include "vok/css/Styles.h"

namespace vok::css {

struct PropertyRow {
    const char* name;  // null ends the table
    int member;
    bool inherited;
    bool shorthand;
    const char* initialValue;  // null: none
};

extern const PropertyRow propertyTable[];

// The first row whose name equals the given one without regard to case; null when none.
const PropertyRow* findProperty(const char* name);

}  // namespace vok::css
