#include "Runtime/GfxDeviceGLCommon/GLDriverStrings.h"
#include <cstring>

bool IsExtensionInString(const char* extensions, const char* name)
{
    if (name == nullptr || name[0] == '\0' || strchr(name, ' ') != nullptr || extensions == nullptr)
        return false;
    const size_t length = strlen(name);
    const char* start = extensions;
    for (;;)
    {
        const char* at = strstr(start, name);
        if (at == nullptr)
            return false;
        const bool begins = at == extensions || at[-1] == ' ';
        const char after = at[length];
        if (begins && (after == ' ' || after == '\0'))
            return true;
        start = at + length;
    }
}

void ParseGLVersion(const char* text, int& major, int& minor)
{
    major = 0;
    minor = 0;
    if (text == nullptr)
        return;
    bool afterPoint = false;
    for (const char* c = text; *c; ++c)
    {
        if (*c >= '0' && *c <= '9')
        {
            if (afterPoint)
            {
                minor = *c - '0';
                return;
            }
            major = major * 10 + (*c - '0');
        }
        else if (*c == '.' && !afterPoint)
            afterPoint = true;
        else
            return;
    }
}

namespace
{
// The next word at `cursor` (spaces before it skipped); empty at the end of the text.
std::string NextWord(const char*& cursor)
{
    while (*cursor == ' ')
        ++cursor;
    const char* end = strchr(cursor, ' ');
    if (end == nullptr)
        end = cursor + strlen(cursor);
    std::string word(cursor, end);
    cursor = end;
    return word;
}
} // namespace

bool ParseGLESVersion(const char* text, int& major, std::string& driverText)
{
    if (text == nullptr)
        return false;
    const char* cursor = text;
    if (NextWord(cursor) != "OpenGL" || NextWord(cursor) != "ES")
        return false;
    const std::string version = NextWord(cursor);
    if (version.empty())
        return false;
    int minor = 0;
    ParseGLVersion(version.c_str(), major, minor);
    while (*cursor == ' ')
        ++cursor;
    driverText = cursor;
    return true;
}
