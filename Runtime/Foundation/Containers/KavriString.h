#pragma once
// Engine strings: standard strings whose storage is labelled String (or TempAlloc for
// short-lived ones).
#include <string>
#include "Runtime/Foundation/Containers/stl_allocator.h"

typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemStringId, 16>> KavriStr;
typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemTempAllocId, 16>> TempString;
typedef std::basic_string<char16_t, std::char_traits<char16_t>, stl_allocator<char16_t, kMemUTF16StringId, 16>>
    KavriStr16;
