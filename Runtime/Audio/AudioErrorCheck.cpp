/*
 * Reports failed kit calls and calls from the wrong thread without stopping them, but ends the
 * process when a waiting loop overruns its time.
 */
#include "Runtime/Audio/AudioErrorCheck.h"
#include <cstdlib>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Threads/TimeSinceStartup.h"

AudioKit::Result CheckAudioKitError(AudioKit::Result result, const char* file, int line, const char* expression)
{
    if (result != AudioKit::kOk)
        ErrorString(Format("%s(%d) : Error executing %s (%s)", file, line, expression, AudioKit::ResultText(result)));
    // Returned unchanged, success or failure, so a caller can wrap a call and still branch on its
    // result.
    return result;
}

void AssertMainThread(const char* signature)
{
    if (!Thread::CurrentThreadIsMainThread())
        ErrorString(Format("Function %s may only be called from main thread!", signature));
}

LoopGuard::LoopGuard(const char* file, int line) : m_File(file), m_Line(line), m_Start(GetTimeSinceStartup()) {}

// Meant to be called on every pass of the loop, since the time is compared only here; the clock
// starts at construction.
void LoopGuard::Check() const
{
    if (GetTimeSinceStartup() - m_Start <= 15.0)
        return;
    const KavriStr text = Format("Stuck in loop at %s line %d", m_File, m_Line);
    printf_console("%s\n", text.c_str());
    ErrorString(text);
    std::exit(1);
}
