/*
 * Finds a column's value by a linear search of the parallel names and values vectors, ignoring
 * case; the first matching name wins.
 */
#include "platform/schema/CopiedRecord.h"

#include "platform/db/SqlText.h"

namespace vok::vcl {

FieldValue* CopiedRecord::find(const std::string& name) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (sameName(names[i], name)) return &values[i];
    return nullptr;
}

const FieldValue* CopiedRecord::find(const std::string& name) const {
    // The const lookup reuses the non-const one, which changes nothing.
    return const_cast<CopiedRecord*>(this)->find(name);
}

}  // namespace vok::vcl
