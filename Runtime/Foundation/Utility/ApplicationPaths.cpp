/*
 * Answers where the executable lives: a path stored by the setter wins, otherwise each call
 * resolves the kernel's link afresh, and the folder is cut from that answer.
 */
#include "Runtime/Foundation/Utility/ApplicationPaths.h"

#include <climits>
#include <cstdlib>

namespace
{
KavriStr& ProgramPath()
{
    // Constructed on first use, so a call made during static initialisation still finds a valid
    // string.
    static KavriStr path;
    return path;
}
} // namespace

void SetApplicationPath(const KavriStr& path) { ProgramPath() = path; }

KavriStr GetApplicationPath()
{
    if (!ProgramPath().empty())
        return ProgramPath();
    // The kernel's link to the executable, with every symbolic link resolved.
    char* resolved = realpath("/proc/self/exe", nullptr);
    if (resolved == nullptr)
        return KavriStr();
    KavriStr path(resolved);
    std::free(resolved);
    return path;
}

KavriStr GetApplicationFolder()
{
    KavriStr path = GetApplicationPath();
    size_t slash = path.rfind('/');
    if (slash == KavriStr::npos)
        return KavriStr();
    return path.substr(0, slash);
}
