/*
 * Packs a per-user window's kind and owner into one Tag (user id × 10 + kind) and unpacks them
 * again. Also picks which window kinds a user's rights call for, and converts the saved list of
 * open users between text and ids. joinOwnersOfTags builds the ';'-joined text from the Tags of
 * open windows, and usersToOpen reads such text back into ids.
 */
#include "planner/core/UserWindows.h"

#include <algorithm>
#include <string>

#include "vok/T_STRING.h"
#include "vok/exceptions.h"
#include "vok/textToNumber.h"
#include "platform/users/rights.h"

// The last decimal digit is the kind. For example, Tag 124 gives kind 4 and owner 12, while Tag
// 125 gives 0. A Tag of zero or below also gives 0, and ownerOfTag then gives 0 too.
int kindOfTag(int tag) {
    const int kind = tag % 10;
    return tag > 0 && kind >= wkActivities && kind <= wkAppointments ? kind : 0;
}

int ownerOfTag(int tag) { return kindOfTag(tag) ? tag / 10 : 0; }

std::vector<UserWindowKind> userWindowsToCreate(int rights, const std::set<UserWindowKind>& open) {
    struct Rule {
        UserWindowKind kind;
        int right;
    };
    // The order of this table is the order of the result. A kind that is already open, or whose
    // right is missing from `rights`, is left out.
    static constexpr Rule rules[] = {
        {wkAppointments, vok::vcl::rightReadEntries},
        {wkCalendar, vok::vcl::rightReadEntries},
        {wkRecurring, vok::vcl::rightReadRules},
        {wkActivities, vok::vcl::rightReadActivities},
    };
    std::vector<UserWindowKind> kinds;
    for (const Rule& r : rules)
        if ((rights & r.right) && !open.count(r.kind)) kinds.push_back(r.kind);
    return kinds;
}

std::vector<int> usersToOpen(const vok::STRING& text) {
    std::vector<int> ids;
    vok::T_STRING list(text);
    for (vok::T_STRING token = list.getFirstToken(";"); !list.atEnd() && !token.isEmpty();
         token = list.getNextToken()) {
        // The id of a token that is not a number is dropped, and reading goes on with the next
        // token.
        try {
            ids.push_back(vok::textToInt(token.c_str()));
        } catch (const vok::BadNumericFormatError&) {
            // Only a hand-edited value holds such a token; the others still open.
        }
    }
    return ids;
}

vok::STRING joinOwnersOfTags(const std::vector<int>& tags) {
    std::vector<int> owners;
    for (int tag : tags) {
        const int owner = ownerOfTag(tag);
        // The linear search keeps the first occurrence of each owner. For example, Tags 124, 121
        // and 53 give "12;5".
        if (owner != 0 && std::find(owners.begin(), owners.end(), owner) == owners.end()) owners.push_back(owner);
    }
    vok::STRING joined;
    for (int owner : owners) {
        if (!joined.isEmpty()) joined += ';';
        joined += std::to_string(owner).c_str();
    }
    return joined;
}
