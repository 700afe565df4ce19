#pragma once
// The five settings the settings dialog edits, as its controls hold them, and how they are
// loaded from and stored to the key.
#include <string>

struct SetupValues {
    bool autoActivity = false;
    int database = -1;  // item index; -1 none
    bool mobileServer = false;
    std::string serverPort;  // the port field's text
    bool infoMinimize = false;
};

// Loads every control from the key; without a key: automatic mode, everything else off and
// the port empty, the tray option as it was.
void loadSetupValues(SetupValues& values);
// Stores the five values, creating the key. A port text is stored as its leading decimal
// number (no digits: 0); an empty one deletes the port.
void storeSetupValues(const SetupValues& values);
// What Cancel undoes: the automatic-activity box and the database mode come back from the
// key; the other controls keep what was typed or clicked.
void reloadSetupValuesOnCancel(SetupValues& values);

// The leading decimal number of a text: blanks skipped, an optional sign, digits up to the
// first other character; 0 without digits. Clamped to the int range.
int leadingNumber(const std::string& text);
