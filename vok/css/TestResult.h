// The test-result registry: process-wide places where test code may record results from several
// threads. Made at start-up, released at exit.
#pragma once

#include "vok/Array.h"
#include "vok/Locker.h"
#include "vok/STRING.h"
#include "vok/Stack.h"

namespace vok {

struct TestResult {
    bool passed = false;
    STRING message;
};

// The recorded results (growth step 32), empty at start.
Array<TestResult>& testResults();
// Names of the tests being run, innermost last (growth step 32), empty at start.
Stack<const char*>& testNameStack();
// Taken by whoever records from several threads.
Locker& testResultLock();

}  // namespace vok
