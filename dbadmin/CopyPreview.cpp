/*
 * Builds the text a copy shows before it runs: record counts, the source's version and file time,
 * and the destination tables and columns the source lacks. copyQuestion combines these into one
 * question. lackingInSource and holdsAnyTableOf compare two schemas by table name.
 */
#include "dbadmin/CopyPreview.h"

#include "platform/schema/DatabaseSchema.h"
#include "vok/formatNumber.h"

namespace {

vok::STRING localTime(std::time_t time) {
    std::tm parts{};
    // localtime_r fills the caller's struct rather than a shared static one, and the 19 characters
    // of the format fit the 32-byte buffer.
    localtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

}  // namespace

vok::STRING recordCount(std::int64_t records) {
    // Only exactly 1 takes the singular, so 0 reads "0 records" and 20012 reads "20,012 records".
    return vok::formatNumber(records, 0, ' ', ',') + (records == 1 ? " record" : " records");
}

vok::STRING copyQuestion(const CopyPreview& preview) {
    vok::STRING about = preview.sourceVersion >= 0 ? "version " + vok::formatNumber(preview.sourceVersion)
                                                   : vok::STRING("no version");
    if (preview.sourceWritten) about += ", written " + localTime(*preview.sourceWritten);
    vok::STRING text = preview.action + " replaces " + recordCount(preview.destinationRecords) + " in " +
                       preview.destination + " with " + recordCount(preview.sourceRecords) + " from " +
                       preview.source + " (" + about + ").";
    // With nothing lacking, the question stays on one line; otherwise a blank line separates the
    // sentence from the lacking lines, and another blank line comes before "Continue?".
    if (preview.lacking.empty()) return text + " Continue?";
    text += "\n";
    for (const vok::STRING& line : preview.lacking) text += "\n" + line;
    return text + "\n\nContinue?";
}

std::vector<vok::STRING> lackingInSource(const vok::vcl::DatabaseSchema& source,
                                         const vok::vcl::DatabaseSchema& destination, const vok::STRING& sourceAlias,
                                         const vok::STRING& destinationAlias) {
    std::vector<vok::STRING> lines;
    const vok::STRING consequence = ": it will be empty in " + destinationAlias + ".";
    for (const vok::vcl::TableSchema& table : destination.tables) {
        const int at = source.findTable(table.name);
        // A table the source lacks gives one line and its columns are skipped, since every one of
        // them would be missing too.
        if (at < 0) {
            lines.push_back(sourceAlias + " lacks the table " + table.getPhysicalName() + consequence);
            continue;
        }
        const vok::vcl::TableSchema& theirs = source.tables[static_cast<std::uint32_t>(at)];
        for (const Bde::FLDDesc& field : table.fields) {
            const vok::STRING name = vok::vcl::recordName(field.szName);
            if (!theirs.findField(name))
                lines.push_back(sourceAlias + " lacks the column " + table.getPhysicalName() + "." + name + consequence);
        }
    }
    return lines;
}

bool holdsAnyTableOf(const vok::vcl::DatabaseSchema& schema, const vok::vcl::DatabaseSchema& reference) {
    for (const vok::vcl::TableSchema& table : reference.tables)
        if (schema.findTable(table.name) >= 0) return true;
    return false;
}
