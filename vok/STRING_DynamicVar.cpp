// STRING from a DynamicVar: the value's text form.
#include "vok/DynamicVar.h"
#include "vok/STRING.h"

namespace vok {

void STRING::assignDynamicVar(const DynamicVar& value) { assign(value.toString()); }

}  // namespace vok
