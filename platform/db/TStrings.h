#pragma once
// A list of text lines: the SQL of a query, a database's "NAME=value" parameters.
#include <string>
#include <vector>

class TStrings {
public:
    void Add(std::string line);
    void Clear();
    int Count() const { return static_cast<int>(lines_.size()); }
    const std::string& operator[](int index) const { return lines_.at(static_cast<std::size_t>(index)); }
    // The lines joined with line feeds; assigning splits at line ends.
    std::string Text() const;
    void Text(const std::string& text);
    // The value of the line "name=value" (name compared without regard to case), or "".
    std::string Values(const std::string& name) const;
    // Replaces the value of that line, or adds one.
    void SetValue(const std::string& name, const std::string& value);

private:
    std::vector<std::string> lines_;
};
