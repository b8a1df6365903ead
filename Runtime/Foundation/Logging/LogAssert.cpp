// Placeholder until logging lands: writes records to standard output.
#include "Runtime/Foundation/Logging/LogAssert.h"
#include <cstdarg>
#include <cstdio>

void DebugStringToFile(const char* message, int errorNum, const char* file, int line, int mode, int, int, CppLogCallback)
{
    if (errorNum)
        printf("%s\n \n(Error: %i Filename: %s Line: %i)\n\n", message, errorNum, file, line);
    else
        printf("%s\n \n(Filename: %s Line: %i)\n\n", message, file, line);
    fflush(stdout);
}

void printf_console(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    fflush(stdout);
}
