/*
 * Fills a null TYPE and a null PERMISSIONS in each copied USER_TAB record before it is posted;
 * records of other tables pass unchanged.
 */
#include "dbadmin/OrvellarSchema.h"

namespace vok::vcl {

void OrvellarSchema::beforePost(CopiedRecord& destination, const STRING& physicalName) {
    if (CI_STRING(physicalName) != "USER_TAB") return;
    FieldValue* type = destination.find("TYPE");
    if (type && type->isNull()) *type = FieldValue(0);
    FieldValue* permissions = destination.find("PERMISSIONS");
    if (permissions && permissions->isNull()) *permissions = FieldValue(-1);
}

}  // namespace vok::vcl
