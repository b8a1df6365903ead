/*
 * Keeps a shader's messages sorted and free of duplicates, with insertion, lookup and equality all
 * resting on one ordering.
 */
#include "Runtime/Shaders/Language/ShaderErrors.h"
#include <algorithm>
#include <tuple>

// False sorts before true, which puts errors ahead of warnings. The file and keep fields are not
// compared, so records differing only there count as equal.
bool ShaderError::operator<(const ShaderError& other) const
{
    return std::tie(warning, detail, line, number, message) <
           std::tie(other.warning, other.detail, other.line, other.number, other.message);
}

bool ShaderError::operator==(const ShaderError& other) const { return !(*this < other) && !(other < *this); }

void ShaderErrorList::Add(const std::string& message, int line, bool warning, bool keep)
{
    ShaderError record;
    record.message = message;
    record.line = line;
    record.warning = warning;
    record.keep = keep;
    // Finds the sorted position, where an equal record would also stand.
    auto at = std::lower_bound(m_Records.begin(), m_Records.end(), record);
    if (at != m_Records.end() && *at == record)
        return;
    m_Records.insert(at, std::move(record));
}

bool ShaderErrorList::HasErrors() const
{
    return std::any_of(m_Records.begin(), m_Records.end(), [](const ShaderError& r) { return !r.warning; });
}

void ShaderErrorList::ClearParseRecords()
{
    m_Records.erase(std::remove_if(m_Records.begin(), m_Records.end(), [](const ShaderError& r) { return !r.keep; }),
                    m_Records.end());
}
