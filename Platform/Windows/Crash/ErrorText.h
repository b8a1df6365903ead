#pragma once
// The text of a system error code, and formatting in the Windows message syntax.
#include <cstdint>
#include <initializer_list>
#include "Runtime/Foundation/Containers/KavriString.h"

// The system's description of an error code (an errno value here); "Unknown error [%i]" with
// the code when the system has none.
KavriStr GetSystemErrorMessage(int code);

// One insert of FormatMessageString: text or a number.
struct FormatMessageArgument
{
    FormatMessageArgument(const char16_t* text) : text(text), number(0) {}
    FormatMessageArgument(uint64_t value) : text(nullptr), number(value) {}
    FormatMessageArgument(uint32_t value) : text(nullptr), number(value) {}
    FormatMessageArgument(int value) : text(nullptr), number(static_cast<uint64_t>(static_cast<int64_t>(value))) {}

    const char16_t* text; // null for a number
    uint64_t number;
};

// Formats a template in the Windows message syntax: "%1" to "%99" insert the arguments
// (as "%n!s!"); "%n!fmt!" formats a number with the printf conversion fmt (u, d, i, x, X,
// optionally with flags and width such as "08x") or a text with "s"; "%%" is "%", "%n" a line
// feed, "%r" a carriage return, "%t" a tab, "%b" a space, "%0" ends the text, "%." and "%!" are
// "." and "!". An insert whose argument is missing or does not suit its conversion is left as
// written.
KavriStr16 FormatMessageString(const char16_t* format, std::initializer_list<FormatMessageArgument> arguments);
