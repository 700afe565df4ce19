// The element model: adding and its refusals, attributes, removing and replacing children,
// namespaces, copies and the lifetime of children.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Node.h"
#include "vok/css/Styles.h"
#include "vok/exceptions.h"
#include "vok/xml/XmlText.h"

using vok::STRING;
using vok::xml::Element;
using vok::xml::PCData;

namespace {

// A container whose content model takes nothing.
class RefusingNode : public Node {
public:
    using Node::Node;
    // Refuses every candidate, so a checked add into this container fails on the content model,
    // while an unchecked add never asks it.
    bool isValidChild(Element*) override { return false; }
};

// Copies the bytes out through c_str() so that gtest compares text rather than pointers and prints
// both sides on failure.
std::string text(const STRING& s) { return s.c_str(); }

// The element offered to container a, by its relation to a: unowned, held by another tree, a's own
// child d, a itself, or root, which is a's parent.
enum class Candidate { Fresh, ChildOfOther, OwnChild, Self, RootAncestor };

struct AddCase {
    const char* description;
    Candidate candidate;
    bool refusingContainer;
    // Passed as addObject's second argument. Whatever gets added, the candidate or an error text,
    // must carry the same value in its unchecked field.
    bool unchecked;
    const char* message;  // null: the candidate itself is added
};

// Each row breaks one rule. An element held by any parent is refused even when unchecked. That
// includes a itself, since root is its parent. Root has no parent but is refused as invalid even
// when unchecked. Only a fresh element reaches the content model, which unchecked skips. Messages
// name the candidate's tag, then the container's.
const AddCase addCases[] = {
    {"a fresh element is adopted", Candidate::Fresh, false, false, nullptr},
    {"unchecked adds skip a refusing content model", Candidate::Fresh, true, true, nullptr},
    {"a refusing content model", Candidate::Fresh, true, false, "Invalid object found: c within a\n"},
    {"an element of another container", Candidate::ChildOfOther, false, false, "Object stored elsewhere: b within a\n"},
    {"an element of another container, unchecked", Candidate::ChildOfOther, false, true,
     "Object stored elsewhere: b within a\n"},
    {"an element already held here", Candidate::OwnChild, false, false, "Object stored elsewhere: d within a\n"},
    {"the container itself", Candidate::Self, false, true, "Object stored elsewhere: a within a\n"},
    {"the root above the container", Candidate::RootAncestor, false, true, "Invalid object found: root within a\n"},
};

TEST(ElementAddObject, RefusalRules) {
    for (const AddCase& c : addCases) {
        SCOPED_TRACE(c.description);
        Node root("root");
        Node other("other");
        Element* a = root.addObject(c.refusingContainer ? new RefusingNode("a") : new Node("a"), true);
        Element* b = other.addObject(new Node("b"));
        // Unchecked so that even a RefusingNode a takes d. Every round then starts with a holding
        // one child, which the count of two below relies on.
        Element* d = a->addObject(new Node("d"), true);
        // Owned here until a takes it, so a refused fresh element is still freed.
        auto fresh = std::make_unique<Node>("c");
        Element* candidate = nullptr;
        switch (c.candidate) {
            case Candidate::Fresh:
                candidate = fresh.get();
                break;
            case Candidate::ChildOfOther:
                candidate = b;
                break;
            case Candidate::OwnChild:
                candidate = d;
                break;
            case Candidate::Self:
                candidate = a;
                break;
            case Candidate::RootAncestor:
                candidate = &root;
                break;
        }
        Element* const formerParent = candidate->parent;

        Element* added = a->addObject(candidate, c.unchecked);

        // A refusal also appends a child, so every row ends with d plus one more child at index 1.
        ASSERT_EQ(a->getNumObjects(), 2);
        EXPECT_EQ(a->getElement(1), added);
        EXPECT_EQ(added->parent, a);
        EXPECT_EQ(added->unchecked, c.unchecked);
        if (c.message == nullptr) {
            EXPECT_EQ(added, candidate);
            // a now holds the fresh Node, so the unique_ptr must let go of it.
            fresh.release();
            EXPECT_FALSE(a->holdsPCData);
            continue;
        }
        EXPECT_NE(added, candidate);
        ASSERT_NE(dynamic_cast<PCData*>(added), nullptr);
        EXPECT_EQ(text(added->getValue(0)), c.message);
        EXPECT_TRUE(a->holdsPCData);
        EXPECT_EQ(candidate->parent, formerParent) << "a refused element keeps its place";
    }
}

// PCData takes no children: its add and its remove both give nullptr. A container asked to remove
// another container's child also gives nullptr, and nothing moves.
TEST(ElementAddObject, ElementsWithoutChildrenAddAndRemoveNothing) {
    PCData textNode("x");
    Node orphan("orphan");
    Node holder("holder");
    Element* held = holder.addObject(new Node("held"));

    EXPECT_EQ(textNode.addObject(&orphan), nullptr);
    EXPECT_EQ(orphan.parent, nullptr);
    EXPECT_EQ(textNode.removeObject(held), nullptr);
    EXPECT_EQ(held->parent, &holder);
    // A container removes only its own children.
    EXPECT_EQ(orphan.removeObject(held), nullptr);
    EXPECT_EQ(held->parent, &holder);
    EXPECT_EQ(holder.getNumObjects(), 1);
}

// With no validator, every child and attribute passes, even root offered to its own child.
// getValidAttributes and getValidValues leave the caller's list as it was, while getValidChildTags
// empties it.
TEST(ElementValidation, WithoutValidatorEverythingIsAccepted) {
    Node root("root");
    Element* child = root.addObject(new Node("child"));
    vok::ArrayOfStrings list;
    list.push(STRING("kept"));

    EXPECT_TRUE(child->isValidChild(&root));
    EXPECT_TRUE(child->checkAttribute("anything", "at all"));
    child->getValidAttributes(list);
    child->setAttribute("a", "1");
    child->getValidValues(0, list);
    ASSERT_EQ(list.getCount(), 1u);
    child->getValidChildTags(list);
    EXPECT_EQ(list.getCount(), 0u);
}

struct AttributeStep {
    const char* name;
    const char* value;
};

struct AttributeCase {
    const char* description;
    std::vector<AttributeStep> steps;
    std::vector<AttributeStep> expected;  // names and values in order after the steps
};

// Names match without regard to case. A second spelling overwrites the value in place and keeps
// the first spelling and position. Values are stored byte for byte, with no trimming or entity
// decoding.
TEST(ElementAttributes, NamesMatchWithoutRegardToCase) {
    const AttributeCase cases[] = {
        {"same name in other case overwrites and keeps the first spelling",
         {{"NAME", "1"}, {"name", "2"}},
         {{"NAME", "2"}}},
        {"insertion order is kept", {{"b", "1"}, {"a", "2"}, {"B", "3"}}, {{"b", "3"}, {"a", "2"}}},
        {"values are kept as given", {{"x", " A&b "}}, {{"x", " A&b "}}},
    };
    for (const AttributeCase& c : cases) {
        SCOPED_TRACE(c.description);
        Node node("n");
        for (const AttributeStep& step : c.steps) EXPECT_EQ(node.setAttribute(step.name, step.value), &node);
        ASSERT_EQ(node.getNumAttributes(), static_cast<int>(c.expected.size()));
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const int index = static_cast<int>(i);
            EXPECT_EQ(text(node.getAttributeName(index)), c.expected[i].name);
            EXPECT_EQ(text(node.getAttributeValue(index)), c.expected[i].value);
            // Looking up the upper-cased name shows that lookup ignores case: in the second row, B
            // finds b and gives 3.
            STRING upper = c.expected[i].name;
            upper.toUpper();
            EXPECT_EQ(text(node.getAttribute(upper)), c.expected[i].value);
        }
    }
}

// Names read out of range come back empty at either end. Value reads and both setters throw
// IndexError, and removal by an out-of-range index does nothing.
TEST(ElementAttributes, IndexRules) {
    Node node("n");
    node.setAttribute("a", "1")->setAttribute("b", "2")->setAttribute("c", "3");

    EXPECT_EQ(text(node.getAttributeName(3)), "");
    EXPECT_EQ(text(node.getAttributeName(-1)), "");
    EXPECT_THROW(node.getAttributeValue(3), vok::IndexError);
    EXPECT_THROW(node.setAttributeValue(3, "x"), vok::IndexError);
    EXPECT_THROW(node.setAttributeName(3, "x"), vok::IndexError);
    EXPECT_EQ(text(node.getAttribute("missing")), "");

    node.setAttributeName(2, "A");  // a clash is allowed: the first of the two is found
    EXPECT_EQ(text(node.getAttribute("a")), "1");
    node.setAttributeValue(1, "20");
    node.removeAttribute(7);
    EXPECT_EQ(node.getNumAttributes(), 3);
    // Removal by name also takes the first case-insensitive match, the original a at index 0. That
    // leaves b, with its new value 20, and the renamed A.
    node.removeAttribute(STRING("A"));
    ASSERT_EQ(node.getNumAttributes(), 2);
    EXPECT_EQ(text(node.getAttributeName(0)), "b");
    EXPECT_EQ(text(node.getAttributeValue(0)), "20");
    EXPECT_EQ(text(node.getAttributeName(1)), "A");
}

TEST(ElementAttributes, ManyAttributesFollowTheSameRules) {
    // Enough attributes that lookups go through the index, added before and after the first
    // lookup so that the index grows while it is in use.
    Node node("n");
    // Names run a0 to a199, each valued with its own number as decimal text.
    const auto name = [](int i) { return "a" + std::to_string(i); };
    const auto add = [&](int from, int to) {
        for (int i = from; i < to; ++i) node.setAttribute(name(i).c_str(), std::to_string(i).c_str());
    };
    add(0, 20);
    EXPECT_EQ(text(node.getAttribute("A5")), "5");
    add(20, 200);
    // Overwrites a150's value; the loop below still expects the name a150 and a count of 200.
    node.setAttribute("A150", "x");  // another case overwrites in place
    ASSERT_EQ(node.getNumAttributes(), 200);
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(text(node.getAttribute(STRING(("A" + std::to_string(i)).c_str()))),
                  i == 150 ? "x" : std::to_string(i));
        EXPECT_EQ(text(node.getAttributeName(i)), name(i));
    }
    EXPECT_EQ(text(node.getAttribute("missing")), "");

    node.removeAttribute(STRING("A10"));
    ASSERT_EQ(node.getNumAttributes(), 199);
    EXPECT_EQ(text(node.getAttribute("a10")), "");
    EXPECT_EQ(text(node.getAttribute("a11")), "11");
    // Renaming a0 to a1 leaves two a1 names, at indexes 0 and 1. Lookup gives the value of index
    // 0, which is 0, and a0 is no longer found.
    node.setAttributeName(0, "a1");  // a clash: the first of the two is found
    EXPECT_EQ(text(node.getAttribute("A1")), "0");
    EXPECT_EQ(text(node.getAttribute("a0")), "");
    node.removeAttribute(0);
    EXPECT_EQ(text(node.getAttribute("a1")), "1");
}

// holdsPCData stays set while any text child remains, whichever child leaves first, and clears
// only when the last text goes.
TEST(ElementChildren, HoldsPCDataFollowsTextChildren) {
    Node node("n");
    Element* first = node.addObject(new PCData("a"));
    Element* element = node.addObject(new Node("e"));
    Element* second = node.addObject(new PCData("b"));
    ASSERT_TRUE(node.holdsPCData);

    // removeObject hands back the detached child, which the caller then owns, so each one is
    // deleted here.
    delete node.removeObject(element);
    EXPECT_TRUE(node.holdsPCData);
    delete node.removeObject(first);
    EXPECT_TRUE(node.holdsPCData);
    EXPECT_EQ(node.getElement(0), second);
    delete node.removeObject(0);
    EXPECT_FALSE(node.holdsPCData);
    EXPECT_EQ(node.removeObject(0), nullptr);
}

// Deleting a child directly takes it out of its parent's list and clears holdsPCData once no text
// is left. The written output then shows only a.
TEST(ElementChildren, DestroyedChildLeavesItsParent) {
    Node node("n");
    node.addObject(new Node("a"));
    Element* textNode = node.addObject(new PCData("t"));
    Element* b = node.addObject(new Node("b"));
    delete textNode;
    EXPECT_FALSE(node.holdsPCData);
    delete b;
    ASSERT_EQ(node.getNumObjects(), 1);
    EXPECT_EQ(text(node.getElement(0)->getTag()), "a");
    EXPECT_EQ(text(node.generate(0)), "<n><a /></n>");
}

// With the move flag, the replacement takes old's place at index 0 and receives old's children and
// a copy of its attributes. Old comes back detached, empty and without text.
TEST(ElementChildren, ReplaceWithMoveCarriesChildrenAndAttributes) {
    Node root("root");
    Element* old = root.addObject(new Node("old"));
    root.addObject(new Node("after"));
    old->setAttribute("k", "v");
    old->addObject(new PCData("x"));
    old->addObject(new Node("y"));
    auto replacement = std::make_unique<Node>("new");

    std::unique_ptr<Element> returned(root.replaceObject(old, replacement.get(), true));
    Element* placed = replacement.release();

    ASSERT_EQ(returned.get(), old);
    EXPECT_EQ(old->parent, nullptr);
    EXPECT_EQ(old->getNumObjects(), 0);
    EXPECT_EQ(text(old->getAttribute("k")), "v");
    EXPECT_EQ(root.getElement(0), placed);
    EXPECT_EQ(placed->parent, &root);
    EXPECT_EQ(text(placed->getAttribute("k")), "v");
    ASSERT_EQ(placed->getNumObjects(), 2);
    EXPECT_TRUE(placed->getElement(0)->unchecked);
    EXPECT_TRUE(placed->holdsPCData);
    EXPECT_FALSE(old->holdsPCData);
}

// Each refused replacement gives nullptr and leaves every tree as it was. A replacement may not be
// owned elsewhere, be a child here already, or be the container itself. Nor may it stand in for a
// non-child.
TEST(ElementChildren, ReplaceRefusesElementsThatCannotTakeThePlace) {
    Node root("root");
    Element* old = root.addObject(new Node("old"));
    Element* sibling = root.addObject(new Node("sibling"));
    Node elsewhere("elsewhere");
    Element* owned = elsewhere.addObject(new Node("owned"));
    Node stranger("stranger");

    EXPECT_EQ(root.replaceObject(old, owned, false), nullptr) << "owned by another container";
    EXPECT_EQ(root.replaceObject(old, sibling, false), nullptr) << "already a child here";
    EXPECT_EQ(root.replaceObject(old, &root, false), nullptr) << "the container itself";
    EXPECT_EQ(old->getNumObjects(), 0);
    auto fresh = std::make_unique<Node>("fresh");
    EXPECT_EQ(old->replaceObject(&stranger, fresh.get(), false), nullptr) << "not a child";
    EXPECT_EQ(owned->parent, &elsewhere);
    EXPECT_EQ(root.getElement(0), old);
    EXPECT_EQ(old->parent, &root);
    EXPECT_EQ(root.getNumObjects(), 2);
}

// Splits at the first colon only: a:b:c gives a and b:c. A leading colon gives an empty prefix,
// and a name without a colon is all local name.
TEST(ElementNames, PrefixAndLocalName) {
    const struct {
        const char* name;
        const char* prefix;
        const char* local;
    } cases[] = {{"a:b", "a", "b"}, {"b", "", "b"}, {"a:b:c", "a", "b:c"}, {":b", "", "b"}, {"", "", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(text(vok::xml::prefixOf(c.name)), c.prefix) << c.name;
        EXPECT_EQ(text(vok::xml::localNameOf(c.name)), c.local) << c.name;
    }
}

// root declares prefix p and a default namespace. q is declared nowhere, so q:leaf has no URI that
// matches urn:q.
TEST(ElementNamespaces, DeclarationsAreInheritedFromAncestors) {
    Node root("root");
    root.setAttribute("xmlns:p", "urn:p")->setAttribute("xmlns", "urn:default");
    Element* middle = root.addObject(new Node("p:middle"));
    Element* leaf = middle->addObject(new Node("p:leaf"));
    middle->addObject(new Node("leaf"));
    middle->addObject(new Node("q:leaf"));

    EXPECT_EQ(text(leaf->getNamespacePrefix("urn:p")), "p");
    EXPECT_EQ(text(leaf->getNamespacePrefix("urn:default")), "");
    EXPECT_EQ(text(leaf->getNamespacePrefix("urn:none")), "");
    EXPECT_EQ(text(leaf->getNamespaceUri()), "urn:p");
    EXPECT_EQ(text(middle->getElement(1)->getNamespaceUri()), "urn:default");
    // Both results fit the nearest ancestor whose own tag has the prefix asked for: middle for p,
    // and root, the first unprefixed ancestor, for the empty prefix.
    EXPECT_EQ(leaf->findAncestorByPrefix("p"), middle);
    EXPECT_EQ(leaf->findAncestorByPrefix(""), &root);

    // An empty URI matches by local name alone, so the first child, p:leaf, is found.
    EXPECT_EQ(middle->findElement("leaf", ""), leaf);
    EXPECT_EQ(middle->findElement("leaf", "urn:default"), middle->getElement(1));
    EXPECT_EQ(middle->findElement("leaf", "urn:q"), nullptr);

    // found starts with root yet afterwards holds only leaf, so getChildElements replaces the
    // list's contents rather than appending.
    vok::xml::XmlArray found;
    found.push(&root);
    middle->getChildElements(found, "leaf", "urn:p");
    ASSERT_EQ(found.getCount(), 1u);
    EXPECT_EQ(found[0], leaf);
}

TEST(ElementCopies, CloneCopiesTheSubtreeAttributesAndStyles) {
    Node root("root");
    Element* original = root.addObject(new Node("a"));
    original->setAttribute("style", "color: red")->setAttribute("id", "1");
    original->addObject(new PCData("text"));
    original->addObject(new Node("b"))->addObject(new vok::xml::Comment("c"));
    original->getStyles();
    original->setAttribute("style", "color: blue");  // the cache is not refreshed

    std::unique_ptr<Element> copy(original->clone());

    EXPECT_EQ(copy->parent, nullptr);
    EXPECT_EQ(text(copy->generate(0)), text(original->generate(0)));
    EXPECT_TRUE(copy->holdsPCData);
    // The clone carries a copy of the cache made before, still red rather than rebuilt from the
    // blue attribute, and the two caches are distinct objects.
    ASSERT_NE(copy->getStylesIfMade(), nullptr);
    EXPECT_EQ(text((*copy->getStyles())[vok::css::COLOR]), "red");
    EXPECT_NE(copy->getStyles(), original->getStyles());
}

// Copying from a source that never made styles drops the styles the target had built.
TEST(ElementCopies, CopyWithoutStylesDropsTheTargetsStyles) {
    Node source("s");
    Node target("t");
    target.setAttribute("style", "color: red");
    target.getStyles();
    source.copyTo(&target);
    EXPECT_EQ(target.getStylesIfMade(), nullptr);
}

}  // namespace
