/*
 * Joins, cuts and rewrites path texts in memory. The two joining functions share
 * AppendWithSeparator and differ only in the separator they pass. The cutting functions search
 * from the right for one character and compare positions, returning a new string or a pointer into
 * the caller's own text. The folder name functions at the end replace characters one for one, so
 * their results keep the length of the input.
 */
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/Foundation/Strings/WordUtilities.h"

#include <cstring>

namespace
{
KavriStr ToString(std::string_view text) { return KavriStr(text.data(), text.size()); }

// The two touching ends decide the separator: "a/" with "/b" has two, so b's first is skipped; "a"
// with "b" has none, so one is added; with exactly one, both texts are copied whole. Separators
// further in stay, so "a//" with "b" gives "a//b".
KavriStr AppendWithSeparator(std::string_view a, std::string_view b, char separator)
{
    if (a.empty())
        return ToString(b);
    if (b.empty())
        return ToString(a);

    KavriStr result;
    result.reserve(a.size() + b.size() + 1);
    result.append(a.data(), a.size());
    // Both views are non-empty here, which back() and front() require.
    const bool aEnds = a.back() == separator;
    const bool bBegins = b.front() == separator;
    if (aEnds && bBegins)
        result.append(b.data() + 1, b.size() - 1);
    else
    {
        if (!aEnds && !bBegins)
            result.push_back(separator);
        result.append(b.data(), b.size());
    }
    return result;
}

// Letters, digits and the six white-space characters; nothing from 0x80 up.
inline bool IsFolderNameCharacterSafe(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == ' ' ||
           (u >= '\t' && u <= '\r');
}

inline bool IsSlash(char c) { return c == '/' || c == '\\'; }
} // namespace

KavriStr AppendPathName(std::string_view a, std::string_view b) { return AppendWithSeparator(a, b, '/'); }

KavriStr AppendPathNameWithBackslash(std::string_view a, std::string_view b) { return AppendWithSeparator(a, b, '\\'); }

KavriStr AppendPathNameExtension(std::string_view path, std::string_view extension)
{
    KavriStr result = ToString(path);
    if (!extension.empty())
    {
        result.reserve(path.size() + 1 + extension.size());
        result.push_back('.');
        result.append(extension.data(), extension.size());
    }
    return result;
}

KavriStr GetPathNameExtension(std::string_view path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return KavriStr();
    // A "/" to the right of the last "." means the dot belongs to a folder name: in "v1.2/readme"
    // the dot is at 2 and the slash at 4, so there is no extension.
    const size_t slash = path.rfind('/');
    if (slash != std::string_view::npos && slash > dot)
        return KavriStr();
    return ToString(path.substr(dot + 1));
}

KavriStr DeletePathNameExtension(std::string_view path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return ToString(path);
    const size_t slash = path.rfind('/');
    if (slash != std::string_view::npos && slash > dot)
        return ToString(path);
    // Only the last extension goes: "a.tar.gz" becomes "a.tar".
    return ToString(path.substr(0, dot));
}

KavriStr GetLastPathNameComponent(std::string_view path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ToString(path);
    return ToString(path.substr(slash + 1));
}

const char* GetLastPathNameComponent(const char* text, size_t length)
{
    // i is one past the character tested, so the unsigned counter can stop at 0 without wrapping,
    // and text + i is already the position after the slash.
    for (size_t i = length; i > 0; --i)
    {
        if (text[i - 1] == '/')
            return text + i;
    }
    return text;
}

KavriStr DeleteLastPathNameComponent(std::string_view path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return KavriStr();
    return ToString(path.substr(0, slash));
}

KavriStr StripLeadingSlash(std::string_view path)
{
    if (path.size() > 1 && path[0] == '/' && path[1] != '/')
        return ToString(path.substr(1));
    return ToString(path);
}

void ConvertSlashesToBackslashes(KavriStr& path)
{
    for (char& c : path)
    {
        if (c == '/')
            c = '\\';
    }
}

void ConvertBackslashesToSlashes(char* text)
{
    if (text == nullptr)
        return;
    for (; *text != '\0'; ++text)
    {
        if (*text == '\\')
            *text = '/';
    }
}

PathComponents SplitString(const char* text, size_t length, char separator)
{
    PathComponents parts;
    size_t begin = 0;
    // i runs up to and including length, so the end of the text closes the last part like a
    // separator; text[length] itself is never read. "a//b" gives "a" and "b", because the empty
    // part has i equal to begin.
    for (size_t i = 0; i <= length; ++i)
    {
        if (i == length || text[i] == separator)
        {
            if (i > begin)
                parts.emplace_back(text + begin, i - begin);
            begin = i + 1;
        }
    }
    return parts;
}

const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool anchored)
{
    const char* p = path;
    const std::string_view text(path);
    const std::string_view wanted(prefix, prefixLength);
    if (anchored)
    {
        if (text.substr(0, prefixLength) == wanted)
            p = path + prefixLength;
    }
    else
    {
        const size_t at = text.find(wanted);
        if (at != std::string_view::npos)
            p = path + at + prefixLength;
    }
    // The terminating zero is no slash and ends this loop, so the path must be zero-terminated.
    while (IsSlash(*p))
        ++p;
    return p;
}

bool IsPathUnderFolder(std::string_view path, std::string_view folder)
{
    if (path.size() < folder.size())
        return false;
    for (size_t i = 0; i < folder.size(); ++i)
    {
        if (ToLowerASCII(path[i]) != ToLowerASCII(folder[i]))
            return false;
    }
    // "data/level1" starts with "data/lev", yet the next character is "e" and not "/", so it does
    // not lie in that folder. The index is read only when the path is longer than the folder.
    return path.size() == folder.size() || folder.empty() || path[folder.size()] == '/' || folder.back() == '/';
}

KavriStr MakeFolderNameSafe(std::string_view name)
{
    KavriStr result = ToString(name);
    for (char& c : result)
    {
        if (!IsFolderNameCharacterSafe(c))
            c = '_';
    }
    return result;
}

KavriStr MakeFolderNameSafeLegacy(std::string_view name)
{
    // Walking backwards, a character is tested before anything writes over it, so a "_"
    // written by this rule never counts as bad itself.
    KavriStr result = ToString(name);
    // "a?b?" becomes "a?_?": the last "?" has no character after it, and the one at 1 overwrites
    // the "b".
    for (size_t i = result.size(); i > 0; --i)
    {
        const size_t at = i - 1;
        if (at + 1 < result.size() && !IsFolderNameCharacterSafe(result[at]))
            result[at + 1] = '_';
    }
    return result;
}
