/*
 * Keeps a none, read or write level for each of three rights groups in one int: appointments in
 * 0x1/0x2, recurring in 0x10/0x20, activities in 0x100/0x200.
 */
#include "planner/PermissionBits.h"

namespace {

struct GroupBits {
    int read, write, keep;  // keep: the bits the other groups own
};

GroupBits bitsOf(RightsGroup group) {
    switch (group) {
    case RightsGroup::Appointments:
        return {0x1, 0x2, 0xFF0};
    case RightsGroup::Recurring:
        return {0x10, 0x20, 0xF0F};
    case RightsGroup::Activities:
        break;
    }
    return {0x100, 0x200, 0xFF};
}

}  // namespace

RightsLevel rightsLevel(int permissions, RightsGroup group) {
    const GroupBits b = bitsOf(group);
    // The write bit alone gives write, even without the read bit.
    if (permissions & b.write) return levelWrite;
    if (permissions & b.read) return levelRead;
    return levelNone;
}

int withRightsLevel(int permissions, RightsGroup group, RightsLevel level) {
    const GroupBits b = bitsOf(group);
    const int bits = level == levelWrite ? (b.read | b.write) : level == levelRead ? b.read : 0;
    // Only the other groups' bits survive, e.g. Recurring set to none on 0x33 gives 0x33 & 0xF0F =
    // 0x03.
    return (permissions & b.keep) | bits;
}
