/*
 * Default element making: each tag becomes a new caller-owned Any element.
 */
#include "vok/xml/Factory.h"

#include "vok/xml/Any.h"

namespace vok::xml {

Factory::~Factory() = default;

std::unique_ptr<Element> Factory::createElement(const STRING& tag) { return std::make_unique<Any>(tag); }

}  // namespace vok::xml
