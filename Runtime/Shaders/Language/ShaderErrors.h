#pragma once
// The problems a shader build met: errors and warnings with the line they were found on. The
// list keeps one copy of each record, errors before warnings, then by line and message, so
// that a shader's messages always read in the same order however often it is rebuilt.
#include <string>
#include <vector>

struct ShaderError
{
    std::string message;
    std::string file;   // empty for records of the text build
    std::string detail; // empty for records of the text build
    int number = -1;    // -1 for records of the text build
    int line = -1;      // -1 or 0 when no line applies
    bool warning = false;
    bool keep = false; // kept when the parse records are cleared

    bool operator<(const ShaderError& other) const;
    bool operator==(const ShaderError& other) const;
};

class ShaderErrorList
{
public:
    // Adds the record unless an equal one is present.
    void Add(const std::string& message, int line, bool warning, bool keep = false);
    bool HasErrors() const;
    // Removes every record whose keep flag is false.
    void ClearParseRecords();
    void Clear() { m_Records.clear(); }

    const std::vector<ShaderError>& Records() const { return m_Records; }
    size_t Size() const { return m_Records.size(); }

private:
    std::vector<ShaderError> m_Records; // sorted
};
