#include "Runtime/Foundation/Utility/ApplicationPaths.h"

#include <climits>
#include <cstdlib>

namespace
{
KavriStr& ApplicationPathOverride()
{
    static KavriStr s_Path;
    return s_Path;
}
}

void SetApplicationPath(const KavriStr& path) { ApplicationPathOverride() = path; }

KavriStr GetApplicationPath()
{
    if (!ApplicationPathOverride().empty())
        return ApplicationPathOverride();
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
