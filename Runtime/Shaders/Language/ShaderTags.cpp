/*
 * Interns tag names as small integers in one process-wide registry guarded by a lock. An id is the
 * name's index in the list, and the map finds it without regard to ASCII case, so the first
 * spelling is the one returned.
 */
#include "Runtime/Shaders/Language/ShaderTags.h"
#include <map>
#include <mutex>
#include <vector>
#include "Runtime/Foundation/Strings/WordUtilities.h"

namespace
{
struct CaseInsensitiveLess
{
    bool operator()(const std::string& a, const std::string& b) const
    {
        return CompareCaseInsensitiveASCII(a.c_str(), b.c_str()) < 0;
    }
};

struct ShaderTagRegistry
{
    std::mutex lock;
    std::map<std::string, int, CaseInsensitiveLess> ids;
    std::vector<std::string> names;
};

ShaderTagRegistry& GetShaderTagRegistry()
{
    static ShaderTagRegistry registry;
    return registry;
}
}

int GetShaderTagID(const char* text)
{
    ShaderTagRegistry& registry = GetShaderTagRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // The current list size becomes the id only if the name is new, so map and list must grow
    // together.
    auto [entry, added] = registry.ids.emplace(text, int(registry.names.size()));
    if (added)
        registry.names.emplace_back(text);
    return entry->second;
}

std::string GetShaderTagName(int id)
{
    ShaderTagRegistry& registry = GetShaderTagRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    if (id < 0 || size_t(id) >= registry.names.size())
        return "<unknown tag>";
    return registry.names[size_t(id)];
}

void ClearShaderTags()
{
    ShaderTagRegistry& registry = GetShaderTagRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // Numbering restarts at 0, so ids handed out earlier must not be used afterwards.
    registry.ids.clear();
    registry.names.clear();
}
