// Makes the element for a tag the parser met. A program replaces it to get its own classes.
#pragma once

#include <memory>

#include "vok/STRING.h"

namespace vok::xml {

class Element;

class Factory {
public:
    Factory() = default;
    Factory(const Factory&) = delete;
    Factory& operator=(const Factory&) = delete;
    virtual ~Factory();

    // A new element for the tag; the default makes an Any that keeps it.
    virtual std::unique_ptr<Element> createElement(const STRING& tag);
};

}  // namespace vok::xml
