/*
 * Finds parameters by name without regard to case and rebuilds the list from new names, keeping
 * known values.
 */
#include "platform/db/TParams.h"

#include "platform/db/Exception.h"
#include "platform/db/SqlText.h"
#include "vok/STRING.h"

void TParam::AsString(const vok::STRING& v) { value_ = FieldValue(v.toStdString()); }

TParam* TParams::FindParam(const std::string& name) {
    for (auto& p : items_)
        if (sameName(p->Name(), name)) return p.get();
    return nullptr;
}

TParam& TParams::ParamByName(const std::string& name) {
    if (TParam* p = FindParam(name)) return *p;
    DatabaseError("Parameter '" + name + "' not found");
}

void TParams::Rebuild(const std::vector<std::string>& names) {
    std::vector<std::unique_ptr<TParam>> items;
    for (const auto& name : names) {
        auto p = std::make_unique<TParam>(name);
        // FindParam still searches the old list here, which replaces items_ only after the loop; a
        // name listed twice gets the same old value.
        if (TParam* old = FindParam(name)) p->Value(old->Value());
        items.push_back(std::move(p));
    }
    items_ = std::move(items);
}
