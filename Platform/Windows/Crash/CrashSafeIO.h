#pragma once
// Reading memory and writing text from inside a crash signal handler. Nothing here allocates
// or takes a lock: the crashed thread may hold the heap's or the log's lock, and a fault in
// the handler's own reads must not become a second crash.
#include <cstddef>
#include <cstdint>

// Prepares the probe used by CrashSafeRead (a pipe the kernel copies through, so an unmapped
// address answers EFAULT instead of faulting). Called when the crash handler is installed;
// CrashSafeRead calls it itself when it was not.
void PrepareCrashSafeRead();

// Copies size bytes from address into out; false, with out unspecified, when any byte of the
// range is not readable. At most 4096 bytes per call.
bool CrashSafeRead(uintptr_t address, void* out, size_t size);

// Whether one byte at address can be read.
bool CrashIsReadable(uintptr_t address);

// Formats into a 2048-byte buffer (longer lines are cut) and writes it with write(2) to the
// descriptor; standard output is the player's log once the log is redirected.
void CrashPrint(int fd, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writes the text as it is (it is not used as a format).
void CrashWriteText(int fd, const char* text);
void CrashWriteBytes(int fd, const char* data, size_t length);
