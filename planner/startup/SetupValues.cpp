/*
 * Moves the settings dialog's five values between a SetupValues and the settings key. Loading
 * reads each value and uses a default when one is missing. Storing creates the key and writes all
 * five values. The cancel path re-reads only the two values handled by readModeValues.
 * leadingNumber turns the port text into the integer that is stored.
 */
#include "planner/startup/SetupValues.h"

#include <cctype>
#include <climits>

#include "platform/settings/OrvellarKey.h"
#include "platform/settings/TRegistry.h"

namespace {

// The two values Cancel restores, read from an open key.
void readModeValues(const TRegistry& registry, SetupValues& values) {
    values.autoActivity = registry.ValueExists("AutoActivity") && registry.ReadBool("AutoActivity");
    values.database = registry.ValueExists("Database") ? registry.ReadInteger("Database") : 0;
}

}  // namespace

void loadSetupValues(SetupValues& values) {
    TRegistry registry;
    // Without a key, infoMinimize is left untouched, so it keeps whatever the caller put there.
    if (!registry.OpenKeyReadOnly(orvellarKey)) {
        values.autoActivity = false;
        values.database = 0;
        values.mobileServer = false;
        values.serverPort.clear();
        return;
    }
    readModeValues(registry, values);
    values.mobileServer = registry.ValueExists("MobileServer") && registry.ReadBool("MobileServer");
    values.serverPort = registry.ValueExists("ServerPort") ? std::to_string(registry.ReadInteger("ServerPort")) : "";
    values.infoMinimize = registry.ValueExists("InfoMinimize") && registry.ReadBool("InfoMinimize");
}

void storeSetupValues(const SetupValues& values) {
    TRegistry registry;
    registry.OpenKey(orvellarKey, true);  // a key that cannot be made fails at the first write
    registry.WriteBool("AutoActivity", values.autoActivity);
    registry.WriteInteger("Database", values.database);
    registry.WriteBool("MobileServer", values.mobileServer);
    // An empty port text removes the value, so a later load shows the field empty again rather
    // than as 0.
    if (values.serverPort.empty())
        registry.DeleteValue("ServerPort");
    else
        registry.WriteInteger("ServerPort", leadingNumber(values.serverPort));
    registry.WriteBool("InfoMinimize", values.infoMinimize);
}

void reloadSetupValuesOnCancel(SetupValues& values) {
    TRegistry registry;
    if (registry.OpenKeyReadOnly(orvellarKey)) {
        readModeValues(registry, values);
    } else {
        values.autoActivity = false;
        values.database = 0;
    }
}

int leadingNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping at INT_MAX + 1 keeps the running value from overflowing and still lets a minus
        // sign reach INT_MIN. For example, "-2147483648" gives 2147483648, which is negated to
        // INT_MIN, while "99999999999" stays capped and then becomes INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}
