/*
 * The constructor saves the variable's old value before changing it, and the destructor puts that
 * value back, or unsets the variable if it had none.
 */
#include "Tests/Support/ScopedEnvironmentVariable.h"

#include <cstdlib>

ScopedEnvironmentVariable::ScopedEnvironmentVariable(const char* name, const char* value) : m_Name(name)
{
    // Copied into m_Previous before setenv or unsetenv runs, since either may invalidate the
    // pointer getenv returned.
    const char* previous = std::getenv(name);
    m_HadValue = previous != nullptr;
    if (m_HadValue)
        m_Previous = previous;
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable()
{
    if (m_HadValue)
        setenv(m_Name.c_str(), m_Previous.c_str(), 1);
    else
        unsetenv(m_Name.c_str());
}
