#include "vok/css/TestResult.h"

namespace vok {

// Made on first use, released at exit in reverse order of making.
Array<TestResult>& testResults() {
    static Array<TestResult> results(32);
    return results;
}

Stack<const char*>& testNameStack() {
    static Stack<const char*> names(32);
    return names;
}

Locker& testResultLock() {
    static Locker lock;
    return lock;
}

}  // namespace vok
