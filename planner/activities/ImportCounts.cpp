/*
 * Sums and prints the per-reason refusal counters of ImportCounts.
 */
#include "planner/activities/ImportCounts.h"

#include <numeric>

namespace {

// By reason, in the order of ImportCounts::Refusal.
constexpr const char* refusalTexts[] = {
    "ID ist keine Zahl",
    "Zeit nicht lesbar oder au\xdf"
    "erhalb 1.1.1900 bis 31.12.9999",
    "nicht eine eigene Aufgabe",
    "Endezeit vor Startzeit",
    "Stopp ohne vorherigen Start",
};

}  // namespace

// The total of refusals over all reasons.
int ImportCounts::refused() const { return std::accumulate(refusals_.begin(), refusals_.end(), 0); }

// Counts add field by field and reason by reason, so several imports report as one.
ImportCounts& ImportCounts::operator+=(const ImportCounts& other) {
    created += other.created;
    present += other.present;
    for (std::size_t i = 0; i < refusals_.size(); ++i) refusals_[i] += other.refusals_[i];
    return *this;
}

std::string ImportCounts::report(bool lastUnfinished) const {
    std::string text = lastUnfinished ? "Letzte Aktivit\xe4t wurde nicht abgeschlossen.\n" : "";
    text += std::to_string(created) + " T\xe4tigkeiten erzeugt.\n" + std::to_string(present) +
            " T\xe4tigkeiten schon vorhanden.\n" + std::to_string(refused()) + " Fehler\n";
    // A reason that never occurred gets no line; the texts are indexed by the Refusal value, so
    // refusalTexts must keep the enum's order.
    for (std::size_t i = 0; i < refusals_.size(); ++i)
        if (refusals_[i] > 0) text += "  davon " + std::to_string(refusals_[i]) + ": " + refusalTexts[i] + "\n";
    return text;
}
