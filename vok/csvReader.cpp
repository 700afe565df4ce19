// Reading CSV fields and lines byte by byte from a stream.
#include <istream>
#include <string>

#include "vok/ArrayOfStrings.h"
#include "vok/STRING.h"
#include "vok/csv.h"

namespace vok {

namespace {

constexpr int kQuote = '"';
constexpr int kNoPrevious = -1;

// Collects the bytes of one field. A NUL byte is dropped, as appending it to a STRING would.
void put(std::string& text, int c) {
  if (c != 0) text.push_back(static_cast<char>(c));
}

// Reads the bytes of one field into `text`; returns 1 at the end of the record.
int readFieldText(std::istream& in, std::string& text, char* separator, CSVEscape escape) {
  using traits = std::istream::traits_type;
  std::streambuf* source = in.good() ? in.rdbuf() : nullptr;
  if (source == nullptr) {
    in.setstate(std::ios_base::failbit);
    return 1;
  }
  // Reading straight from the buffer is what std::istream::get does per byte, without the sentry.
  const auto next = [&]() {
    const traits::int_type c = source->sbumpc();
    if (traits::eq_int_type(c, traits::eof())) {
      in.setstate(std::ios_base::eofbit | std::ios_base::failbit);
      return -1;
    }
    return static_cast<int>(static_cast<unsigned char>(traits::to_char_type(c)));
  };

  bool quoted = false;  // the field began with a quote
  bool closed = false;  // a quote inside the quoted field may have been its end
  int previous = kNoPrevious;
  for (;;) {
    const int c = next();
    if (c < 0) return 1;
    switch (c) {
      case '\n':
        if (!quoted || closed) return 1;
        put(text, c);
        break;
      case kQuote:
        if (previous == kQuote) {
          // A doubled quote is one quote; the next quote starts a new pair.
          put(text, c);
          closed = false;
          previous = kNoPrevious;
          continue;
        }
        if (quoted) {
          closed = true;
        } else if (text.empty()) {
          quoted = true;
          previous = kNoPrevious;
          continue;
        } else {
          put(text, c);
        }
        break;
      case ',':
      case ';':
        if ((quoted && !closed) ||
            (separator != nullptr && *separator != '\0' && *separator != static_cast<char>(c))) {
          put(text, c);
          break;
        }
        if (separator != nullptr) *separator = static_cast<char>(c);
        return 0;
      case '\\':
        if (escape == CSVEscape::Backslash) {
          // The next byte is taken as it is; an escaped LF continues the record without being kept.
          const int escaped = next();
          if (escaped < 0) return 1;
          if (escaped != '\n') put(text, escaped);
          previous = escaped;
          continue;
        }
        [[fallthrough]];
      default:
        // Text between a closing quote and the separator is dropped, and so is every CR.
        if (!closed && c != '\r') put(text, c);
        break;
    }
    previous = c;
  }
}

}  // namespace

int readCSVField(std::istream& in, STRING& field, char* separator, CSVEscape escape) {
  // One scratch buffer per thread keeps its capacity from field to field.
  thread_local std::string text;
  text.clear();
  const int endOfRecord = readFieldText(in, text, separator, escape);
  if (text.empty()) {
    field.clear();
  } else {
    field.assignText(text.c_str(), static_cast<int>(text.size()));
  }
  return endOfRecord;
}

char readCSVLine(std::istream& in, ArrayOfStrings& fields, char separator, CSVEscape escape) {
  fields.clear();
  STRING field;
  while (in.good()) {
    const int endOfRecord = readCSVField(in, field, &separator, escape);
    // An empty field counts when a separator followed it, so a trailing separator adds nothing.
    if (!endOfRecord || !field.isEmpty()) fields.push(field);
    if (endOfRecord) break;
  }
  return separator;
}

}  // namespace vok
