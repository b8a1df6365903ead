#pragma once
// The audio library's shared checks: a kit call's result (logged with the call's text), the
// main-thread assertion and the guard of waiting loops.
#include "External/AudioKit/AudioKit.h"

// Logs "<file>(<line>) : Error executing <expression> (<kit error text>)" when `result` is not
// kOk; gives the result back.
AudioKit::Result CheckAudioKitError(AudioKit::Result result, const char* file, int line, const char* expression);
#define CHECK_AUDIO_KIT_ERROR(result, file, expression) CheckAudioKitError((result), (file), __LINE__, (expression))

// Logs "Function <signature> may only be called from main thread!" off the main thread; the
// call goes on.
void AssertMainThread(const char* signature);

// Ends the process (exit code 1, after "Stuck in loop at <file> line <line>") when a waiting loop
// has run for more than 15 seconds.
class LoopGuard
{
public:
    LoopGuard(const char* file, int line);
    void Check() const;

private:
    const char* m_File;
    int m_Line;
    double m_Start;
};
