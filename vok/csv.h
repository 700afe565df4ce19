// CSV reader: fields, lines and records from a text stream, plus two small C-text helpers.
//
// A line decides its own separator: the first ',' or ';' met outside quotes ends the field and stays
// in force for the rest of the line (the other character is then ordinary text). A field that begins
// with '"' is quoted; inside it a doubled quote stands for one quote and line breaks belong to the
// field. A backslash takes the next byte literally, unless the caller reads with CSVEscape::None
// (files written by other programs keep their backslashes). CR is dropped, LF ends the record, so CR LF
// and LF files read alike; only inside quotes of a file read with CSVEscape::None is a CR kept, as
// other programs write and read a line break within a text. The reader raises nothing of its own: a failed or ended stream ends the
// record, and the stream is left with eof and fail set as by std::istream::get.
#pragma once

#include <iosfwd>
#include <string>

namespace vok {

class STRING;
class ArrayOfStrings;
class FieldSet;

// How a backslash inside a field is read.
enum class CSVEscape : unsigned char {
    Backslash,  // a backslash takes the next byte literally (this library's own files)
    None,       // a backslash is an ordinary byte, a CR inside quotes is kept (files of other programs)
};

// Reads one field into `field` (emptied first). `separator` may be null; when it points at 0 the first
// separator met is stored there, when it points at ',' or ';' the other one is ordinary text.
// Returns 1 when the field ended the record (LF, end or failure of the stream), 0 when more follow.
int readCSVField(std::istream& in, STRING& field, char* separator, CSVEscape escape = CSVEscape::Backslash);

// Reads one line into `fields` (emptied first). Empty fields between separators are kept; an empty
// last field after a trailing separator is dropped, and an empty line gives no fields.
// `separator` 0 lets the line decide; returns the separator in force at the end of the line.
char readCSVLine(std::istream& in, ArrayOfStrings& fields, char separator = 0, CSVEscape escape = CSVEscape::Backslash);

// What a last line that runs into the end of the stream without its line break is. The caller
// states it for the file it reads.
enum class CSVLastLine : unsigned char {
    Whole,    // the writer finished the file: the line is read like any other
    Pending,  // the writer is still appending to the file: the line is a record not written whole
};

// What nextCSVLine and nextCSVRecord found.
enum class CSVLine : unsigned char {
    Read,        // a line, given to the caller
    End,         // the end of the stream (or a stream that had failed): nothing more
    Unfinished,  // CSVLastLine::Pending only: a last line without its line break, not given
};

// Reads the next line as readCSVLine does, the line deciding its own separator, and tells what
// it was. A line that ended with its line break is Read, also an empty one. At the end of the
// stream a last line holding any field is Read when `lastLine` is Whole and Unfinished (with
// `fields` emptied) when it is Pending; nothing left is End.
CSVLine nextCSVLine(std::istream& in, ArrayOfStrings& fields, CSVLastLine lastLine,
                    CSVEscape escape = CSVEscape::Backslash);

// Pairs header names with values in header order. Missing values give empty strings, surplus values
// are ignored, a repeated header name gives two fields. Returns how many header names got a value.
int makeFieldSet(const ArrayOfStrings& header, const ArrayOfStrings& values, FieldSet& record);

// Reads one line (its separator detected afresh) and pairs it with `header` as makeFieldSet does.
int readCSVRecord(std::istream& in, const ArrayOfStrings& header, FieldSet& record,
                  CSVEscape escape = CSVEscape::Backslash);

// As nextCSVLine, pairing the line with `header` as makeFieldSet does; unless a line was Read
// every name gets the empty string.
CSVLine nextCSVRecord(std::istream& in, const ArrayOfStrings& header, FieldSet& record, CSVLastLine lastLine,
                      CSVEscape escape = CSVEscape::Backslash);

// The text of the record's field of that name, found without regard to case (the first, when the
// header repeats it); empty when the header has no such name.
STRING csvFieldText(const FieldSet& record, const char* name);

// The text as one quoted field that the reader above gives back unchanged: between double quotes,
// its bytes as they are except that '"' and '\' are doubled.
std::string csvLabel(const STRING& text);

// Splits `buffer` in place at every ' ', ',' or ';' (replaced by NUL) into at most `capacity` words
// stored in `words`; consecutive separators give empty words. Scanning stops at NUL or LF, and an LF
// stays at the end of the last word. An empty or null buffer, or capacity 0, gives 0.
int splitWords(char* buffer, char** words, int capacity);

// Index of the first entry of `list` equal to `text` (case-sensitive); the list ends with an empty
// text. An empty text, or one not in the list, gives -1.
int findInStringList(const char* text, const char* const* list);

}  // namespace vok
