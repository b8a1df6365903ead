/*
 * Formats the networking's log texts and passes them to the engine log. One macro stamps out the
 * public functions, which differ only in threshold and log mode.
 */
#include "Runtime/Network/NetworkLog.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"

#include <cstdarg>
#include <cstdio>

namespace
{
void Emit(int mode, const Object* context, const char* format, va_list arguments)
{
    // Longer texts are cut to 4095 characters and the terminator.
    char text[4096];
    std::vsnprintf(text, sizeof(text), format, arguments);
    DebugStringToFile(text, 0, __FILE__, __LINE__, mode, context != nullptr ? context->GetInstanceID() : 0);
}
} // namespace

// At debug level 0, errors pass (0 < 0 is false) and info is dropped (0 < 1).
#define KAVRI_NETWORK_LOG(name, level, mode) \
    void name(const Object* context, const char* format, ...) \
    { \
        if (GetNetworkDebugLevel() < level) \
            return; \
        va_list arguments; \
        va_start(arguments, format); \
        Emit(mode, context, format, arguments); \
        va_end(arguments); \
    }

KAVRI_NETWORK_LOG(NetworkError, kNetworkLogError, kError)
KAVRI_NETWORK_LOG(NetworkWarning, kNetworkLogWarning, kScriptingWarning)
KAVRI_NETWORK_LOG(NetworkInfo, kNetworkLogInfo, kLog)
KAVRI_NETWORK_LOG(NetworkFull, kNetworkLogFull, kLog)
KAVRI_NETWORK_LOG(NetworkLogLine, -1, kLog)
