// The declaration parser: "name: value" pairs into the members of Styles.
#include "vok/css/parse.h"

#include "vok/STRINGstream.h"
#include "vok/css/propertyTable.h"
#include "vok/css/reader.h"

namespace vok::css {

void parseDeclarations(Styles& styles, std::istream& in, bool lowerCase) {
    for (;;) {
        const STRING name = readToken(in, lowerCase);
        if (name.isEmpty() || name == "}") return;
        // Without a colon the declaration is dropped together with that token.
        if (!(readToken(in, lowerCase) == ":")) continue;
        const Value value = readValue(in);
        const PropertyRow* row = findProperty(name.c_str());
        if (row == nullptr) continue;
        styles[row->member] = value;
        if (row->shorthand) expandShorthand(styles, row->member);
    }
}

void parseStyle(Styles& styles, const STRING& text, bool lowerCase) {
    STRING source = text;
    iSTRINGstream in(&source);
    parseDeclarations(styles, in, lowerCase);
}

}  // namespace vok::css
