/*
 * Pure mappings between the rule window's choice lists and a rule's stored values: counter list
 * positions to ZAEHLER and back, and the controls that a kind and counter position show.
 */
#include "planner/recurring/RecurringControls.h"

#include "planner/recurring/RecurringRule.h"

// Negative counters follow the four ordinals, so -1 gives index 5 and -2 gives 6, while 0 to 4
// keep their value.
int counterIndex(int counter) { return counter < 0 ? 4 - counter : counter; }

int counterValue(int index) { return index > 4 ? 4 - index : index; }

RuleControlsVisibility ruleControlsVisibility(int kindIndex, int counterIndex) {
    RuleControlsVisibility v;
    switch (kindIndex) {
        case rkWeekly:
            v.dayLabel = v.weekdayList = true;
            break;
        case rkFortnightly:
            v.dayLabel = v.weekList = v.weekdayList = true;
            break;
        case rkMonthly:
        case rkYearly:
            v.dayLabel = v.counterList = v.weekdayList = v.monthLabel = v.monthDayEdit = v.dayMonthLabel = true;
            v.monthList = kindIndex == rkYearly;
            v.dayMonthCaption = kindIndex == rkYearly ? "im Monat" : "eines Monats.";
            break;
        default:
            break;
    }
    // Daily and unknown kinds leave every flag false.
    if (v.counterList) {
        v.monthDayEdit = counterIndex == 0;
        v.weekdayList = counterIndex != 0;
    }
    return v;
}
