/*
 * Matches rules and selectors against an element: a rule matches when any of its selectors does,
 * and a selector is tried from its last part. Part and tail matching as shown return false, and
 * the selector and rule parsing here returns nothing.
 */
#include "vok/css/Rules.h"

#include "vok/xml/Element.h"

namespace vok::css {

bool SelectorPart::matches(const xml::Element&) const
{
    return false;
}

bool Selector::matches(const xml::Element& element) const
{
    // The last part, at index count − 1, is tried first; an empty selector fails before that index
    // could be −1.
    return parts.getCount() != 0 && matchesFrom(element, static_cast<int>(parts.getCount()) - 1);
}

bool Selector::matchesFrom(const xml::Element&, int) const
{
    return false;
}

bool Rule::matches(const xml::Element& element) const
{
    for (const Selector& selector : selectors)
        if (selector.matches(element))
            return true;
    return false;
}

Array<Selector> parseSelectors(const STRING&)
{
    return {};
}

void parseRules(Rules&, const STRING&) {}

}  // namespace vok::css
