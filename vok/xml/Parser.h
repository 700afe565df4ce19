// A forgiving single-pass XML reader: turns a file into an element tree rooted in a Document.
// It never raises for bad markup; every problem becomes one "line.column: message" entry in
// the reader's error list and reading goes on.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "vok/TextReader.h"
#include "vok/xml/Document.h"
#include "vok/xml/Factory.h"

namespace vok::xml {

class Parser : public TextReader {
public:
    // The nodes one document may hold: a tree costs far more memory than the markup that
    // makes it (some 170 bytes an element, 350 with an attribute, against 4 characters for
    // "<a/>"), and reading must cost memory in proportion to the input, at most about 20
    // times its size beyond a fixed part. Any document may hold baseNodes; beyond them, one
    // node for every bytesPerNode characters read so far. Reading ends with an error at the
    // first node beyond.
    static constexpr std::size_t baseNodes = 1u << 18;
    static constexpr std::size_t bytesPerNode = 20;

    // Opens the file; OpenReadError when it cannot be opened.
    explicit Parser(const STRING& fileName);
    // Reads a stream the caller keeps (and must keep alive while reading).
    explicit Parser(std::istream& stream, const STRING& sourceName = STRING());
    ~Parser() override;

    // The whole input as a document named after the source; the caller owns it. Blank texts
    // inside elements are kept only with keepBlanks. Problems are in getErrors().
    std::unique_ptr<Document> readFile(bool keepBlanks);

    // Replaces the factory that makes the elements (the default makes Any elements).
    void setFactory(std::unique_ptr<Factory> newFactory);

    // The next name="value" pair of a tag; an empty name when the tag has no further one.
    virtual void readAttribute(STRING& name, STRING& value);
    // The character an entity ("&amp;", "&#65;") stands for; 0 for an unknown one. A decimal
    // reference above 255 names a Unicode character: its Windows-1252 byte, 0 when it has none.
    virtual char decodeEntity(const STRING& entity);
    // The element for a tag, made by the factory.
    virtual std::unique_ptr<Element> createElement(const STRING& tag);

private:
    // What reading a container's content or an element hands back to its caller.
    struct Outcome {
        enum Kind {
            Done,        // nothing to hand back
            ParentEnds,  // the end tag of the caller's container was read
            HandedUp     // an element the container refused, for an ancestor to place
        };
        Kind kind = Done;
        std::unique_ptr<Element> element;
    };

    // Reading pieces (ParserInput.cpp).
    int next();
    void giveBack(int c);
    int skipTo(const char* set);
    bool readUntil(char stop, std::string& text);
    bool skipWhiteSpace();
    void appendWithout(std::string& text, const StopSet& stops);
    STRING readName();
    STRING readNameAfter(const char* lead);
    STRING readText();
    STRING readTagName();
    STRING markedText(const std::string& bytes) const;
    STRING shared(std::vector<STRING>& table, const std::string& bytes);
    STRING decodedText(const std::string& raw);

    // Content and elements (ParserContent.cpp).
    Outcome readContent(Element& container, bool keepBlanks, int depth);
    Outcome readElement(Element& container, bool keepBlanks, int depth, const STRING& tag);
    Outcome placeAndRead(Element& container, std::unique_ptr<Element> element, bool keepBlanks, int depth);
    void addText(Element& container, const STRING& text);
    void readRawContent(Element& element);

    // Instructions and "<!" constructs (ParserMarkup.cpp).
    void readInstruction(Element& container, const STRING& target);
    void readAttributesInto(Element& element);
    std::unique_ptr<Element> readBangConstruct();
    bool readUntilSuffix(std::string& body, const char* suffix);
    std::unique_ptr<Element> readDocType();
    // Adds a node made from the markup; a refused one is dropped, and so is every node beyond
    // the bound.
    void addNode(Element& container, std::unique_ptr<Element> node);
    // Counts a node about to be added. Beyond the bound for the characters read so far: false,
    // and the rest of the input is left unread with one error.
    bool admitNode();

    std::unique_ptr<Factory> factory;
    // Names met before, in slots chosen by a hash of their bytes and mark: a name equal to the
    // one in its slot shares that string. Fixed in size, so that any number of distinct names
    // costs constant time each and a document of few names shares them all.
    std::vector<STRING> names;
    // The short attribute values met before, kept the same way.
    std::vector<STRING> values;
    // True once a declaration named the encoding UTF-8: texts are then marked UTF-8.
    bool utf8Document = false;
    // The bytes of the name or text being read, kept between reads for their capacity.
    std::string scratch;
    std::size_t nodes = 0;
    // Characters taken from the reader (those given back again not counted).
    std::uint64_t consumed = 0;
    // True once a node was refused for the bound: nothing more is read or added.
    bool cutShort = false;
};

}  // namespace vok::xml
