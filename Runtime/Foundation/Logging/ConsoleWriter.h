#pragma once
// The console writer: where printf_console and every log record end up. Output goes to
// standard output until the player settings exist; from then on, when the settings ask for a
// player log, standard output and standard error are redirected into the log file on the first
// write and stay there until CloseLogFile.
#include <cstdarg>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Logging/LogAssert.h"

// Writes one record (format and arguments) and flushes. Any thread.
void ConsoleWriteVa(LogType type, const char* format, va_list arguments) __attribute__((format(printf, 2, 0)));

// What the player settings say about the log. The settings tell the writer when they enter
// manager-context slot 0 and when they leave it; until they have, they count as absent.
enum PlayerLogOption
{
    kPlayerSettingsAbsent = 0, // write each record to standard output; decide again next time
    kPlayerLogDisabled = 1,    // standard output, for good
    kPlayerLogToFile = 2       // redirect into the log file on the first write, for good
};
void SetPlayerLogOption(PlayerLogOption option);

// Stores the log file's path and returns the path in effect: when the path is not empty and
// the environment variable "KAVRI_LOG_FILE" is set to a non-empty value, that value wins.
// An empty path means no log file (output stays on standard output).
KavriStr SetLogFilePath(const KavriStr& path);
KavriStr GetLogFilePath();
// The same path from fixed storage, safe to read in a signal handler (no lock, no allocation);
// empty when there is none or it is longer than 4095 bytes.
const char* GetLogFilePathForCrashHandler();

// Undoes the redirection (standard output and standard error get their own descriptors
// back), forgets the chosen stream and empties the path.
void CloseLogFile();

// Prints a long text line by line through printf_console: lines end at carriage returns or
// line feeds (runs of them print no empty lines); a line longer than maximumLineLength
// characters continues on the next printed line. -1 (or any value below 1) means 1023.
void PrintConsoleLines(const char* text, int maximumLineLength = -1);

// Opens the current log file in the desktop's handler ("xdg-open", the path as its single
// argument, never through a shell). False when there is no log file or the handler cannot be
// started; does not wait for the handler.
bool OpenConsoleFile();

// Test seam: while a capture function is set, every console record is formatted and handed to
// it (with its log type) instead of being written to a stream. Null restores normal output.
typedef void (*ConsoleCaptureFunction)(LogType type, const char* text, void* userData);
void SetConsoleCapture(ConsoleCaptureFunction function, void* userData);
// The capture in place (null function: none), so a nested capture can put it back.
void GetConsoleCapture(ConsoleCaptureFunction& function, void*& userData);
