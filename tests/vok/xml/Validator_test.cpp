// Schema validation: the validator against xmllint on a fixture schema for what both check
// (built-in types, enumerations, undeclared children and attributes), and its own rules.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Node.h"
#include "texts.h"
#include "vok/xml/Validator.h"
#include "vok/xml/XmlText.h"
#include "xmllint.h"

using vok::STRING;
using vok::xml::Element;
using vok::xml::PCData;
using vok::xml::Validator;

namespace {

// Builds schemas as element trees from Tree literals, attaches a Validator to a root Node, and
// checks that isValidChild, checkAttribute and setAttribute follow the schema. The fixture test
// requires the note schema, serialized with generate(1), to match the file that xmllint reads, so
// both checkers judge against the same schema. Each agreement case is first serialized for xmllint
// and then replayed against a freshly attached root. The remaining tests cover what only the
// validator does: lists of allowed tags, attributes and values, namespace attributes, checkValue
// messages and looping references.
constexpr const char* S = "http://www.w3.org/2001/XMLSchema";
// FixtureFileIsTheSchemaTree checks that this file equals noteSchema as generated, so any edit to
// noteSchema means regenerating the file.
const std::string fixtureSchema = std::string(ORV_TEST_DATA_DIR) + "/markup_note.xsd";

// An element tree written down as data.
struct Tree {
    const char* tag;
    std::vector<std::pair<const char*, const char*>> attributes;
    std::vector<Tree> children;
};

// Recurses depth first; attributes are set in listed order, which fixes their order in generated
// output, and each built child gives up its pointer to addObject on the parent.
std::unique_ptr<Element> build(const Tree& tree) {
    auto element = std::make_unique<Node>(tree.tag);
    for (const auto& [name, value] : tree.attributes) element->setAttribute(name, value);
    for (const Tree& child : tree.children) element->addObject(build(child).release());
    return element;
}

// Built-in types are written unprefixed under a local default namespace (after the prefix
// declaration, which the schema lookups find first), so that both readers resolve them.
Tree builtinAttribute(const char* name, const char* type) {
    return {"xs:attribute", {{"xmlns:xs", S}, {"xmlns", S}, {"name", name}, {"type", type}}, {}};
}

// For example, enumeration("colourType", {"red", "green"}) yields one xs:restriction with two
// xs:enumeration children, and getValidValues lists them in that order.
Tree enumeration(const char* name, std::vector<const char*> values) {
    Tree restriction{"xs:restriction", {{"base", "xs:string"}}, {}};
    for (const char* value : values) restriction.children.push_back({"xs:enumeration", {{"value", value}}, {}});
    return {"xs:simpleType", {{"name", name}}, {restriction}};
}

// Note content is an optional, repeatable choice of item, of a nested sequence holding remark, and
// of the extras group holding extra, so each of the three is accepted on its own. itemType is
// mixed and allows text; remarkType has no content and refuses both text and elements. Note's
// attributes come both directly and through the common attribute group.
const Tree noteSchema{
    "xs:schema",
    {{"xmlns:xs", S}},
    {
        {"xs:element", {{"name", "note"}, {"type", "noteType"}}, {}},
        {"xs:complexType",
         {{"name", "noteType"}},
         {
             {"xs:choice",
              {{"minOccurs", "0"}, {"maxOccurs", "unbounded"}},
              {
                  {"xs:element", {{"name", "item"}, {"type", "itemType"}}, {}},
                  {"xs:sequence", {}, {{"xs:element", {{"name", "remark"}, {"type", "remarkType"}}, {}}}},
                  {"xs:group", {{"ref", "extras"}}, {}},
              }},
             builtinAttribute("count", "integer"),
             builtinAttribute("done", "boolean"),
             builtinAttribute("size", "nonNegativeInteger"),
             {"xs:attribute", {{"name", "colour"}, {"type", "colourType"}}, {}},
             {"xs:attributeGroup", {{"ref", "common"}}, {}},
         }},
        {"xs:complexType",
         {{"name", "itemType"}, {"mixed", "true"}},
         {{"xs:attribute", {{"name", "kind"}, {"type", "kindType"}}, {}}}},
        {"xs:complexType", {{"name", "remarkType"}}, {}},
        {"xs:group",
         {{"name", "extras"}},
         {{"xs:sequence", {}, {{"xs:element", {{"name", "extra"}, {"type", "itemType"}}, {}}}}}},
        {"xs:attributeGroup", {{"name", "common"}}, {builtinAttribute("id", "string")}},
        enumeration("colourType", {"red", "green"}),
        enumeration("kindType", {"a", "b"}),
    }};

// Reading in binary keeps line endings unchanged for the comparison; a missing file gives an empty
// string, so the comparison fails rather than throwing.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test gets a fresh schema tree, a Validator built over it, and note attached to it. SetUp
// asserts that attachTo succeeds because every test relies on note carrying the validator.
class NoteSchema : public ::testing::Test {
protected:
    void SetUp() override {
        schema = build(noteSchema);
        validator = std::make_unique<Validator>(schema.get());
        ASSERT_TRUE(validator->attachTo(&note));
    }

    // schema is declared before validator and so is destroyed after it; the validator is given
    // only the raw pointer.
    std::unique_ptr<Element> schema;
    std::unique_ptr<Validator> validator;
    Node note{"note"};
};

TEST_F(NoteSchema, FixtureFileIsTheSchemaTree) {
    // The file ends with a newline that generate(1) does not produce, hence the appended "\n"; the
    // well-formedness check makes sure xmllint can parse the schema used by the agreement test.
    EXPECT_EQ(std::string(schema->generate(1).c_str()) + "\n", readFile(fixtureSchema));
    EXPECT_TRUE(isWellFormed(schema->generate(1)));
}

// valid is the answer expected from both xmllint and the validator. The check applies to the
// deepest element named: the child if one is given, otherwise note itself.
struct AgreementCase {
    const char* description;
    const char* child;       // a child element of note to check, or null
    const char* grandchild;  // with child: an element below it; "#text" for text
    const char* attribute;   // with child or note: an attribute to check
    // Read only when attribute is set.
    const char* value;
    bool valid;
};

// Each case tests one thing. For example, "text in element-only content" names no child, so the
// text goes straight into note, whose noteType is not mixed.
const AgreementCase agreementCases[] = {
    {"declared child", "item", nullptr, nullptr, nullptr, true},
    {"child inside a nested sequence", "remark", nullptr, nullptr, nullptr, true},
    {"child through a group reference", "extra", nullptr, nullptr, nullptr, true},
    {"undeclared child", "other", nullptr, nullptr, nullptr, false},
    {"text in element-only content", nullptr, "#text", nullptr, nullptr, false},
    {"text in mixed content", "item", "#text", nullptr, nullptr, true},
    {"text in empty content", "remark", "#text", nullptr, nullptr, false},
    {"element in empty content", "remark", "item", nullptr, nullptr, false},
    {"negative integer", nullptr, nullptr, "count", "-12", true},
    {"integer with plus", nullptr, nullptr, "count", "+7", true},
    {"decimal for integer", nullptr, nullptr, "count", "1.5", false},
    {"word for integer", nullptr, nullptr, "count", "abc", false},
    {"boolean true", nullptr, nullptr, "done", "true", true},
    {"boolean 0", nullptr, nullptr, "done", "0", true},
    {"boolean in capitals", nullptr, nullptr, "done", "TRUE", false},
    {"boolean yes", nullptr, nullptr, "done", "yes", false},
    {"non-negative with plus", nullptr, nullptr, "size", "+5", true},
    {"negative for non-negative", nullptr, nullptr, "size", "-1", false},
    {"enumerated value", nullptr, nullptr, "colour", "green", true},
    {"value outside the enumeration", nullptr, nullptr, "colour", "blue", false},
    {"attribute from an attribute group", nullptr, nullptr, "id", "x y", true},
    {"undeclared attribute", nullptr, nullptr, "foo", "1", false},
    {"enumeration on a child's attribute", "item", nullptr, "kind", "a", true},
    {"value outside a child's enumeration", "item", nullptr, "kind", "c", false},
};

// The instance document for a case, built without validation.
STRING instanceFor(const AgreementCase& c) {
    // The children and attributes are added to an unattached root, so invalid ones still reach the
    // document that xmllint judges.
    Node root("note");
    Element* target = &root;
    if (c.child != nullptr) target = root.addObject(new Node(c.child));
    if (c.grandchild != nullptr)
        target->addObject(std::string(c.grandchild) == "#text" ? static_cast<Element*>(new PCData("hi"))
                                                               : new Node(c.grandchild));
    if (c.attribute != nullptr) target->setAttribute(c.attribute, c.value);
    return root.generate(1);
}

// Runs each case twice: once through xmllint on a serialized document, and once through the
// validator on live elements.
TEST_F(NoteSchema, AgreesWithXmllint) {
    for (const AgreementCase& c : agreementCases) {
        SCOPED_TRACE(c.description);
        const STRING document = instanceFor(c);
        // The schema path is single-quoted for the shell command; an exit status of 0 means
        // xmllint judged the document valid.
        const XmllintResult lint = runXmllint("--noout --schema '" + fixtureSchema + "'", document);
        EXPECT_EQ(lint.status == 0, c.valid) << lint.output << document.c_str();

        // A fresh root for each case keeps children and attributes from earlier cases from
        // affecting this one.
        Node root("note");
        ASSERT_TRUE(validator->attachTo(&root));
        Element* target = &root;
        if (c.child != nullptr) {
            auto child = std::make_unique<Node>(c.child);
            // The child is checked before it is added. When the case concerns only the child, that
            // answer is the result and the loop moves on. Otherwise the child must be accepted
            // first, so that the deeper check has a typed parent; "text in mixed content", for
            // example, needs item accepted before its text is judged.
            const bool accepted = root.isValidChild(child.get());
            if (c.grandchild == nullptr && c.attribute == nullptr) {
                EXPECT_EQ(accepted, c.valid);
                continue;
            }
            ASSERT_TRUE(accepted);
            target = root.addObject(child.release());
        }
        if (c.grandchild != nullptr) {
            std::unique_ptr<Element> grandchild;
            if (std::string(c.grandchild) == "#text")
                grandchild = std::make_unique<PCData>("hi");
            else
                grandchild = std::make_unique<Node>(c.grandchild);
            // The grandchild is only checked, never added, and is freed when it goes out of scope.
            EXPECT_EQ(target->isValidChild(grandchild.get()), c.valid);
        }
        if (c.attribute != nullptr) {
            // setAttribute must agree with checkAttribute: a refused value is not stored, so
            // getAttribute is non-empty exactly when the value is valid. For example, count="1.5"
            // is refused and leaves count empty. This relies on every valid value in the table
            // being non-empty.
            EXPECT_EQ(target->checkAttribute(c.attribute, c.value), c.valid);
            target->setAttribute(c.attribute, c.value);
            EXPECT_EQ(!target->getAttribute(c.attribute).isEmpty(), c.valid) << "stored only when valid";
        }
    }
}

// A refused child is not added; addObject returns a different element that carries the message,
// and other stays owned by its unique_ptr. An accepted child receives the validator, its type name
// and its complexType definition. Passing true adds "other" even though it was refused above, and
// that element then stores an undeclared attribute.
TEST_F(NoteSchema, RefusedChildBecomesMessageAndAcceptedChildGetsItsType) {
    auto other = std::make_unique<Node>("other");
    Element* added = note.addObject(other.get());
    EXPECT_NE(added, other.get());
    EXPECT_STREQ(added->getValue(0).c_str(), "Invalid object found: other within note\n");

    Element* item = note.addObject(new Node("item"));
    EXPECT_EQ(item->validator, validator.get());
    EXPECT_STREQ(item->typeName.c_str(), "itemType");
    ASSERT_NE(item->complexTypeDef, nullptr);
    EXPECT_STREQ(item->complexTypeDef->getAttribute("name").c_str(), "itemType");

    Element* unchecked = note.addObject(new Node("other"), true);
    unchecked->setAttribute("anything", "goes");
    EXPECT_STREQ(unchecked->getAttribute("anything").c_str(), "goes");
}

// The lists follow schema order: item, remark from the nested sequence, then extra from the group;
// direct attributes come before the group's id. Each call replaces the list's contents.
// getValidValues takes an attribute index, and 0 is colour because it is the only attribute set.
// Index 1 is past the end, so the pushed "kept" stays as the third entry.
TEST_F(NoteSchema, ListsOfChildrenAttributesAndValues) {
    vok::ArrayOfStrings list;
    note.getValidChildTags(list);
    EXPECT_EQ(texts(list), (std::vector<std::string>{"item", "remark", "extra"}));
    note.getValidAttributes(list);
    EXPECT_EQ(texts(list), (std::vector<std::string>{"count", "done", "size", "colour", "id"}));
    note.setAttribute("colour", "red");
    note.getValidValues(0, list);
    EXPECT_EQ(texts(list), (std::vector<std::string>{"red", "green"}));
    list.push(STRING("kept"));
    note.getValidValues(1, list);
    EXPECT_EQ(list.getCount(), 3u) << "an index past the attributes leaves the list alone";
}

// An unprefixed xmlns passes, but xmlns:xsi is refused and not stored on note. The prefixed child
// svg:holder is accepted and takes the declaration, and anything placed below it is accepted.
TEST_F(NoteSchema, NamespaceAttributesAndForeignChildren) {
    EXPECT_TRUE(note.checkAttribute("xmlns", "urn:x"));
    EXPECT_FALSE(note.checkAttribute("xsi:schemaLocation", "a"));
    note.setAttribute("xmlns:xsi", vok::xml::schemaInstanceNamespace);
    EXPECT_STREQ(note.getAttribute("xmlns:xsi").c_str(), "") << "prefixed declarations must be declared";
    note.addObject(new Node("svg:holder"))->setAttribute("xmlns:xsi", vok::xml::schemaInstanceNamespace);
    Element* holder = note.getElement(0);
    Node inner("inner");
    EXPECT_TRUE(holder->isValidChild(&inner)) << "another namespace without its own validator";
    EXPECT_TRUE(note.isValidChild(holder));

    // The schema-instance prefix is declared before attaching; after that, i:schemaLocation and
    // i:noNamespaceSchemaLocation pass, while the unprefixed schemaLocation does not.
    Node withInstance("note");
    withInstance.setAttribute("xmlns:i", vok::xml::schemaInstanceNamespace);
    ASSERT_TRUE(validator->attachTo(&withInstance));
    EXPECT_TRUE(withInstance.checkAttribute("i:schemaLocation", "a b"));
    EXPECT_TRUE(withInstance.checkAttribute("i:noNamespaceSchemaLocation", "a"));
    EXPECT_FALSE(withInstance.checkAttribute("schemaLocation", "a"));
}

// lastError is preset to "before" because checkValue sets it only when it refuses, so an unchanged
// value shows the value was accepted. An empty string and a lone "-" pass as integer; the prefixed
// "xs:integer" and unknown types accept anything.
TEST_F(NoteSchema, CheckValueRulesAndMessages) {
    const struct {
        const char* value;
        const char* type;
        const char* error;  // null: accepted
    } cases[] = {
        {"", "integer", nullptr},
        {"-", "integer", nullptr},
        {"1.5", "integer", "Invalid integer"},
        {"+3", "nonNegativeInteger", nullptr},
        {"-1", "nonNegativeInteger", "Invalid nonNegativeInteger"},
        {"false", "boolean", nullptr},
        {"yes", "boolean", "Invalid boolean"},
        {"anything", "string", nullptr},
        {"blue", "colourType", "restricted value"},
        {"red", "colourType", nullptr},
        {"1.5", "xs:integer", nullptr},
        {"x", "unknownType", nullptr},
    };
    for (const auto& c : cases) {
        validator->lastError = "before";
        EXPECT_EQ(validator->checkValue(c.value, c.type), c.error == nullptr) << c.value << " as " << c.type;
        EXPECT_STREQ(validator->lastError.c_str(), c.error != nullptr ? c.error : "before");
    }
}

// A schema whose group and attribute-group references go round in a circle.
const Tree loopingSchema{
    "schema",
    {{"xmlns", S}},
    {
        {"complexType",
         {{"name", "rootType"}},
         {{"group", {{"ref", "first"}}, {}}, {"attributeGroup", {{"ref", "attributesA"}}, {}}}},
        {"element", {{"name", "root"}, {"type", "rootType"}}, {}},
        {"group",
         {{"name", "first"}},
         {{"sequence", {}, {{"element", {{"name", "a"}, {"type", "t"}}, {}}, {"group", {{"ref", "second"}}, {}}}}}},
        {"group",
         {{"name", "second"}},
         {{"choice", {}, {{"element", {{"name", "b"}}, {}}, {"group", {{"ref", "first"}}, {}}}}}},
        {"group", {{"name", "self"}}, {{"group", {{"ref", "self"}}, {}}}},
        {"attributeGroup",
         {{"name", "attributesA"}},
         {{"attribute", {{"name", "x"}, {"type", "string"}}, {}}, {"attributeGroup", {{"ref", "attributesB"}}, {}}}},
        {"attributeGroup", {{"name", "attributesB"}}, {{"attributeGroup", {{"ref", "attributesA"}}, {}}}},
        {"simpleType", {{"name", "nothing"}}, {{"restriction", {{"base", "string"}}, {}}}},
    }};

// The groups first and second refer to each other, the group self refers to itself, and
// attributesA and attributesB refer to each other. Listing must still end, giving a, b and x once
// each, and resolving self gives null.
TEST(Validator, LoopingReferencesEndAndOtherRulesHold) {
    const auto schema = build(loopingSchema);
    Validator validator(schema.get());
    Node root("root");
    ASSERT_TRUE(validator.attachTo(&root));

    vok::ArrayOfStrings list;
    root.getValidChildTags(list);
    EXPECT_EQ(texts(list), (std::vector<std::string>{"a", "b"}));
    root.getValidAttributes(list);
    EXPECT_EQ(texts(list), (std::vector<std::string>{"x"}));
    EXPECT_EQ(validator.resolveGroup(validator.findGroup("self")), nullptr);

    Node a("a"), b("b");
    // a's type t is not defined in the schema, so a is accepted with typeName t but gets no
    // validator. b has no type attribute and is refused. The type nothing has no enumeration, so
    // even an empty value fails. A comment is accepted, while text is refused because rootType is
    // not mixed.
    EXPECT_TRUE(root.isValidChild(&a)) << "a type the schema does not define";
    EXPECT_STREQ(a.typeName.c_str(), "t");
    EXPECT_EQ(a.validator, nullptr);
    EXPECT_FALSE(root.isValidChild(&b)) << "an anonymous type";
    EXPECT_FALSE(validator.checkValue("", "nothing")) << "a simple type without values";
    vok::xml::Comment comment("c");
    EXPECT_TRUE(root.isValidChild(&comment));
    PCData text("t");
    EXPECT_FALSE(root.isValidChild(&text));

    // The holder is wired by hand to a complexType with mixed="True", so case-insensitive reading
    // is tested without another schema.
    Node mixedType("complexType");
    mixedType.setAttribute("mixed", "True");
    Node holder("holder");
    holder.validator = &validator;
    holder.complexTypeDef = &mixedType;
    EXPECT_TRUE(holder.isValidChild(&text)) << "mixed is read without regard to case";
}

}  // namespace
