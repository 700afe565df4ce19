#pragma once
// Runs a statement written with ":name" parameters on a backend, binding every value.
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Connection.h"

// names[i] holds values[i]; a parameter of the text without a value raises EDatabaseError.
std::unique_ptr<Statement> executeNamed(Connection& connection, const std::string& sql,
                                        const std::vector<std::string>& names, const std::vector<FieldValue>& values);
