#include "dbadmin/DescribeDatabase.h"

#include <ostream>
#include <string>

#include "platform/db/Catalogue.h"
#include "platform/db/SqlText.h"
#include "platform/db/TDatabase.h"

void describeDatabase(TDatabase& database, std::ostream& out) {
    const TStrings& params = database.Params();
    for (int i = 0; i < params.Count(); ++i) {
        const std::string& line = params[i];
        if (sameName(line.substr(0, line.find('=')), "PASSWORD")) continue;
        out << line << '\n';
    }
    Bde::DBDesc alias;
    if (!DescribeAlias(database.AliasName(), alias)) return;
    out << "Name: " << alias.szName << '\n'
        << "Descr: " << alias.szText << '\n'
        << "Physical: " << alias.szPhyName << '\n'
        << "Type: " << alias.szDbType << '\n';
}
