#pragma once
#include "platform/db/FieldValue.h"

// Whether a stored value equals a wanted one: numbers by value, everything else by its
// text (with ASCII case folding, or as a prefix, on request); null equals only null.
bool valuesMatch(const FieldValue& stored, const FieldValue& wanted, bool caseInsensitive, bool partial);
