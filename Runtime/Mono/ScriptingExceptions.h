#pragma once
// The managed exceptions internal calls raise. Each formats its message with printf rules into
// a 5,120-byte buffer (longer text is cut), makes the exception in the runtime and raises it:
// the runtime unwinds straight into managed code, so none of these returns, and no C++
// destructor of the raising call's frames runs. Call them before making anything that must be
// freed, or after handing it to an owner.
#include "Runtime/Mono/MonoTypes.h"

namespace Scripting
{
enum
{
    kExceptionMessageBufferSize = 5120
};

// System.NullReferenceException with an empty message: the check of a null or destroyed self.
// The object is not read.
[[noreturn]] void RaiseNullExceptionObject(MonoObject* object);
// System.NullReferenceException with the formatted message.
[[noreturn]] void RaiseNullException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// System.ArgumentException.
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// System.IndexOutOfRangeException.
[[noreturn]] void RaiseOutOfRangeException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// KavriEngine.KavriException of the engine assembly.
[[noreturn]] void RaiseFormattedException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// System.NullReferenceException "(null)" when the pointer is null; returns otherwise.
void RaiseIfNull(const void* pointer);

// The exception object a raise would throw, without raising it (the raise helpers and tests).
MonoException* MakeException(const char* nameSpace, const char* className, const char* message);
} // namespace Scripting

// System.Security.SecurityException.
[[noreturn]] void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
