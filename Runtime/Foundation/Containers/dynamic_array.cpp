#include "Runtime/Foundation/Containers/dynamic_array.h"

#include <cstdio>
#include <cstdlib>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"

void DynamicArrayCountOverflow(size_t count)
{
    const KavriStr message = Format("dynamic_array cannot hold %zu elements (at most 2147483647)", count);
    ErrorString(message.c_str());
    // The log may go to a file; the reason for stopping also goes to the error stream.
    std::fprintf(stderr, "%s\n", message.c_str());
    std::abort();
}
