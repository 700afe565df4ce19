// The holiday file: arbitrary bytes as "xholidays.dat", loaded and asked about dates.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "vok/Date.h"
#include "vok/exceptions.h"
#include "vok/holidays.h"

namespace {

// A private folder for the file, removed when the fuzzer ends.
struct Folder {
    std::string path;
    Folder() {
        char name[] = "/tmp/holidays_fuzz.XXXXXX";
        path = ::mkdtemp(name) ? name : ".";
    }
    ~Folder() {
        std::remove((path + "/xholidays.dat").c_str());
        ::rmdir(path.c_str());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Folder folder;
    const std::string file = folder.path + "/xholidays.dat";
    if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    vok::initHolidayTable();
    vok::loadHolidays(file.c_str());
    for (const int year : {1900, 2008, 2024, 2025, 9999}) {
        try {
            const vok::Date date(24, 12, year);
            (void)vok::getHolidayName(date);
            (void)vok::countWorkingDays(vok::Date(1, 1, year), vok::Date(31, 1, year));
        } catch (const vok::IllegalDate&) {
            // a row naming no date in that year
        }
    }
    return 0;
}
