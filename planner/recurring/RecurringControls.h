#pragma once
// The plain rules of the recurring-rule window's choice lists: how the counter list maps to
// ZAEHLER, and which controls a repetition kind shows.

// Counter list index (0 empty, 1-4 "ersten".."vierten", 5 "letzten", 6 "vorletzten") for a
// ZAEHLER value, and back.
int counterIndex(int counter);
int counterValue(int index);

// Which of the kind-dependent controls are visible.
struct RuleControlsVisibility {
    bool dayLabel = false;  // "Wochentag:"
    bool counterList = false;
    bool weekList = false;  // "gerade" / "ungerade"
    bool weekdayList = false;
    bool monthLabel = false;  // "Monat:"
    bool monthDayEdit = false;
    bool dayMonthLabel = false;  // its caption is dayMonthCaption
    bool monthList = false;
    const char* dayMonthCaption = "";

    friend bool operator==(const RuleControlsVisibility&, const RuleControlsVisibility&) = default;
};
// For the kind list's index; while the counter list shows, its index 0 (no counter: a day of
// the month) shows the day edit, any other the weekday list.
RuleControlsVisibility ruleControlsVisibility(int kindIndex, int counterIndex);
