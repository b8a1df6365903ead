#pragma once
// Sets an environment variable (or unsets it, for a null value) for the lifetime of the object
// and restores it afterwards.
#include <string>

class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable(const char* name, const char* value);
    ~ScopedEnvironmentVariable();
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    std::string m_Name;
    std::string m_Previous;
    bool m_HadValue = false;
};
