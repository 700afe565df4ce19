#include "planner/users/PermissionBits.h"

#include "platform/users/rights.h"

namespace {

struct GroupBits {
    int read, write;
};

GroupBits bitsOf(RightsGroup group) {
    switch (group) {
        case RightsGroup::Appointments:
            return {vok::vcl::rightReadEntries, vok::vcl::rightWriteEntries};
        case RightsGroup::Recurring:
            return {vok::vcl::rightReadRules, vok::vcl::rightWriteRules};
        case RightsGroup::Activities:
            break;
    }
    return {vok::vcl::rightReadActivities, vok::vcl::rightWriteActivities};
}

// The three groups' bits lie in the three lowest hex digits, one digit each, starting at the
// group's read bit; a value set here keeps nothing above them.
constexpr int allGroups = 0xFFF;
int digitOf(const GroupBits& b) { return b.read * 0xF; }

}  // namespace

RightsLevel rightsLevel(int permissions, RightsGroup group) {
    const GroupBits b = bitsOf(group);
    if (permissions & b.write) return levelWrite;
    if (permissions & b.read) return levelRead;
    return levelNone;
}

int withRightsLevel(int permissions, RightsGroup group, RightsLevel level) {
    const GroupBits b = bitsOf(group);
    const int bits = level == levelWrite ? (b.read | b.write) : level == levelRead ? b.read : 0;
    return (permissions & allGroups & ~digitOf(b)) | bits;
}
