#pragma once
// Conversions between the engine's UTF-8 strings and the UTF-16 text (char16_t) that the
// Win32-shaped layer and the Windows-shaped call sites take. A failed or empty conversion gives
// the empty string.
#include <cstddef>
#include "Runtime/Foundation/Containers/KavriString.h"

// Code pages of ConvertWideToNarrow. The system code page is UTF-8 here.
enum TextCodePage : unsigned
{
    kCodePageSystem = 0,    // CP_ACP
    kCodePageASCII = 20127, // every unit above 0x7F fails the conversion
    kCodePageUTF8 = 65001   // CP_UTF8
};

// A null input gives "".
void ConvertWideToUtf8(const char16_t* wide, KavriStr& out);
// As ConvertWideToUtf8, then every "\" becomes "/".
void ConvertWidePathToUtf8(const char16_t* wide, KavriStr& out);
// Exactly `count` units; 0 gives "". An unknown code page or an unconvertible unit gives "".
void ConvertWideToNarrow(const char16_t* wide, size_t count, KavriStr& out, unsigned codePage);
void ConvertUtf8ToWide(const KavriStr& utf8, KavriStr16& out);
// A null input gives "".
void ConvertUtf8ToWide(const char* utf8, KavriStr16& out);
// Converts with the terminating NUL into the caller's buffer. Answers the units written,
// terminator included; 0 (and an empty buffer) when the text does not fit or is malformed.
size_t ConvertUtf8ToWideBuffer(const char* utf8, char16_t* buffer, size_t capacity);
// As ConvertUtf8ToWideBuffer, then every "/" becomes "\".
size_t ConvertUtf8PathToWideBuffer(const char* utf8, char16_t* buffer, size_t capacity);
