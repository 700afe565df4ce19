// Dates and times as text, spelled by a pattern, without the process locale.
#pragma once

#include <string>
#include <string_view>

#include "vok/Timestamp.h"

namespace vok {

// Each run of one of the letters d, m, y, h, n and s stands for the day, month, year, hour,
// minute and second, written with at least as many characters as the run is long, zeros in
// front (after a sign, as printf puts them); every other character stands for itself.
// "dd.mm.yyyy hh:nn:ss" gives 03.07.2001 08:05:09, "d.m.y h:nn:ss" 3.7.2001 8:05:09 and
// "yyyymmdd" 20010703.
std::string formatDateTime(std::string_view pattern, const Timestamp& t);

}  // namespace vok
