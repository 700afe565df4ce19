/*
 * Writes the database's connection parameters, skipping any named PASSWORD, then the alias's name,
 * description, physical name and type when the engine can describe it, each line converted from
 * UTF-8 to the log's single-byte charset.
 */
#include "dbadmin/DescribeDatabase.h"

#include <ostream>
#include <string>

#include "platform/db/Catalogue.h"
#include "platform/db/SqlText.h"
#include "platform/db/TDatabase.h"
#include "vok/STRING.h"

namespace {

// The log is the library's single-byte text; the layer speaks UTF-8.
void line(std::ostream& out, const char* label, const std::string& utf8) {
    out << label << vok::STRING::fromUtf8(utf8).convertCharset(vok::CHARSET_ANSI).c_str() << '\n';
}

}  // namespace

void describeDatabase(TDatabase& database, std::ostream& out) {
    const TStrings& params = database.Params();
    for (int i = 0; i < params.Count(); ++i) {
        const std::string& parameter = params[i];
        // A parameter without '=' is compared whole, since find gives npos and substr then takes
        // the entire string.
        if (!sameName(parameter.substr(0, parameter.find('=')), "PASSWORD")) line(out, "", parameter);
    }
    Bde::DBDesc alias;
    if (!DescribeAlias(database.AliasName(), alias)) return;
    line(out, "Name: ", alias.szName);
    line(out, "Descr: ", alias.szText);
    line(out, "Physical: ", alias.szPhyName);
    line(out, "Type: ", alias.szDbType);
}
