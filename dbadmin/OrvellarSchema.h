#pragma once
// The administration program's schema: a copied user row without TYPE becomes a user (0),
// one without PERMISSIONS gets every right (-1).
#include "platform/schema/DatabaseSchema.h"

namespace vok::vcl {

class OrvellarSchema : public DatabaseSchema {
public:
    void beforePost(CopiedRecord& destination, const STRING& physicalName) override;
};

}  // namespace vok::vcl
