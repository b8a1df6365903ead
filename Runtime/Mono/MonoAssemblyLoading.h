#pragma once
// Loading one assembly from a file into the root domain, and the two questions the runtime
// asks the engine about files: is an image a platform assembly (in a search path), and where
// is a native library that P/Invoke could not find (the native-library folder).
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Mono/MonoTypes.h"

// Reads the file (relative paths against the file system's current folder) and loads it;
// null on failure (the bytes are freed on every path).
MonoAssembly* LoadAssemblyFromPath(const KavriStr& path);
// True when the image's folder is one of the absolute search paths.
mono_bool IsPlatformAssembly(const char* imagePath);
// A name taken from data that stays inside the folder it is joined to: not empty, not
// absolute, no "." or ".." segment, no backslash.
bool IsContainedRelativeName(const KavriStr& name);

void* LoadNativeLibraryFallback(const char* name, int flags, char** error, void* userData);
void* GetNativeSymbolFallback(void* handle, const char* name, char** error, void* userData);
void* CloseNativeLibraryFallback(void* handle, void* userData);
