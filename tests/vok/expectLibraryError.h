// A check shared by the number tests: a call must raise exactly one library error class with
// exactly one message.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

#include "vok/exceptions.h"

inline void expectLibraryError(const std::function<void()>& call, const std::type_info& type,
                               const std::string& message) {
    try {
        call();
    } catch (const vok::LibraryException& e) {
        EXPECT_TRUE(typeid(e) == type) << "raised " << typeid(e).name() << " instead of " << type.name();
        EXPECT_EQ(e.what(), message);
        return;
    }
    ADD_FAILURE() << "nothing raised, expected \"" << message << '"';
}

// One row of a table of calls that must fail.
struct LibraryErrorCase {
    const char* name;
    std::function<void()> call;
    const std::type_info& type;
    const char* message;
};

template <std::size_t N>
void expectLibraryErrors(const LibraryErrorCase (&cases)[N]) {
    for (const LibraryErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        expectLibraryError(c.call, c.type, c.message);
    }
}
