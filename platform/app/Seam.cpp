/*
 * The seam in force is the latest SeamOverride's, else one Qt seam made on first use.
 */
#include "platform/app/Seam.h"

#include "platform/app/QtSeam.h"

namespace {
Seam* installed = nullptr;
}

Seam& seam() {
    static QtSeam qtSeam;
    return installed ? *installed : qtSeam;
}

SeamOverride::SeamOverride(Seam& replacement) : previous_(installed) { installed = &replacement; }

SeamOverride::~SeamOverride() { installed = previous_; }
