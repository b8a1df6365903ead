#pragma once
// The string parameter of an internal call: the managed string reference exactly as the runtime
// passes it (one pointer, so the struct travels in the same register), null when the caller
// passed null.
#include <cstdint>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Mono/MonoTypes.h"

struct ICallString
{
    MonoString* str;

    bool IsNull() const { return str == nullptr; }
    // UTF-16 code units; the string must not be null.
    int32_t Length() const;
    // The UTF-8 text up to the first U+0000; "" for null. Up to 256 ASCII characters are copied
    // directly, anything else goes through the runtime's conversion.
    KavriStr AsUTF8() const;
    KavriStr ToUTF8() const { return AsUTF8(); }
};
