/*
 * Fills in missing values for the USER_TAB table (name compared without case) before a record is
 * posted: a null TYPE becomes 0 and a null PERMISSIONS becomes -1.
 */
#include "vok/vcl/OrvellarSchema.h"

#include "platform/db/TDataSet.h"

namespace vok::vcl {

void OrvellarSchema::beforePost(TDataSet& destination, const STRING& physicalName) {
    if (CI_STRING(physicalName) != "USER_TAB") return;
    TField* type = destination.FindField("TYPE");
    if (type && type->IsNull()) type->AsInteger(0);
    TField* permissions = destination.FindField("PERMISSIONS");
    if (permissions && permissions->IsNull()) permissions->AsInteger(-1);
}

}  // namespace vok::vcl
