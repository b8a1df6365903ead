#pragma once
// Installs a test's scripting host for a scope and puts back the one installed before (the
// runtime's in programs that start it, else the base class's answers).
#include "Runtime/ObjectModel/Scripting/ScriptingHost.h"

class ScopedScriptingHost
{
public:
    explicit ScopedScriptingHost(ScriptingHost& host) : m_Previous(GetScriptingHost()) { InstallScriptingHost(&host); }
    ~ScopedScriptingHost() { InstallScriptingHost(&m_Previous); }
    ScopedScriptingHost(const ScopedScriptingHost&) = delete;
    ScopedScriptingHost& operator=(const ScopedScriptingHost&) = delete;

private:
    ScriptingHost& m_Previous;
};
