// KavriEngine.KavriLogWriter: the console streams of scripts, written into the engine's log as
// they come (no line end is added). The WWW, Caching and Hash128 calls of this file arrive with
// the download subsystem.
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/ICallString.h"

namespace
{
void KavriLogWriter_CUSTOM_WriteStringToKavriLog(ICallString text)
{
    if (text.IsNull())
        return;
    printf_console("%s", text.AsUTF8().c_str());
}
} // namespace
