/*
 * Finds where the runtime keeps the length and characters of strings, the length and elements of
 * arrays, and the type pointer of type objects. It makes probe objects with known contents and
 * scans their memory for those values. GetScriptingLayout measures once, on first use, and keeps
 * the result, so the runtime must be up with a current domain before the first call.
 */
#include "Runtime/Mono/ScriptingLayout.h"
#include <cstdint>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/MonoFunctions.h"

using namespace MonoApi;

namespace
{
// Probe objects are scanned this far for the values they were made with.
const size_t kScanLimit = 64;

// Copies the bytes out, so the scan may read any offset as any type without alignment or aliasing
// trouble.
template<typename T> T ReadAt(const void* object, size_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const char*>(object) + offset, sizeof(T));
    return value;
}

// The offset of the length of a string made from text: an int32 equal to the length followed
// by the first code unit.
size_t FindStringLength(MonoString* probe, const char* text)
{
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    // Starts after the first pointer of the object header. The last offset tried is 56, where the
    // second character ends exactly at byte 64. The text needs at least two characters.
    for (size_t offset = sizeof(void*); offset + 6 <= kScanLimit; offset += 4)
    {
        if (ReadAt<int32_t>(probe, offset) == length && ReadAt<uint16_t>(probe, offset + 4) == uint16_t(text[0]) &&
            ReadAt<uint16_t>(probe, offset + 6) == uint16_t(text[1]))
            return offset;
    }
    return 0;
}

// Returns 0 for "not found", which cannot be a real match because the scan starts past the first
// pointer.
size_t FindPointerSized(const void* object, uintptr_t value)
{
    for (size_t offset = sizeof(void*); offset + sizeof(void*) <= kScanLimit; offset += sizeof(void*))
    {
        if (ReadAt<uintptr_t>(object, offset) == value)
            return offset;
    }
    return 0;
}

ScriptingLayout Measure()
{
    ScriptingLayout layout = {};
    MonoDomain* domain = mono_domain_get();
    const char* const kFirst = "KavriLayoutProbe";
    const char* const kSecond = "Kv";
    MonoString* first = mono_string_new_len(domain, kFirst, static_cast<unsigned>(std::strlen(kFirst)));
    MonoString* second = mono_string_new_len(domain, kSecond, static_cast<unsigned>(std::strlen(kSecond)));
    if (first == nullptr || second == nullptr)
        return layout;
    layout.stringLength = FindStringLength(first, kFirst);
    // The characters follow the 4-byte length: a length at 16 puts them at 20. If the length was
    // not found this is a meaningless 4, so test valid before using any offset.
    layout.stringChars = layout.stringLength + 4;

    MonoClass* int32Class = mono_class_from_name(mono_get_corlib(), "System", "Int32");
    // 37 and 1031 are unlikely to turn up in a header by chance; the second length confirms the
    // offset found with the first.
    MonoArray* shortArray = mono_array_new(domain, int32Class, 37);
    MonoArray* longArray = mono_array_new(domain, int32Class, 1031);
    if (shortArray == nullptr || longArray == nullptr)
        return layout;
    layout.arrayLength = FindPointerSized(shortArray, 37);
    // The runtime gives the address of element 0 for 4-byte elements; subtracting the array's own
    // address leaves the offset.
    layout.arrayElements =
        static_cast<size_t>(mono_array_addr_with_size(shortArray, 4, 0) - reinterpret_cast<char*>(shortArray));

    MonoType* type = mono_class_get_type(int32Class);
    MonoReflectionType* typeObject = mono_type_get_object(domain, type);
    layout.typeObjectType = typeObject != nullptr ? FindPointerSized(typeObject, reinterpret_cast<uintptr_t>(type)) : 0;

    // Each offset must also hold for a second probe of another size.
    layout.valid = layout.stringLength != 0 && FindStringLength(second, kSecond) == layout.stringLength &&
                   layout.arrayLength != 0 && ReadAt<uintptr_t>(longArray, layout.arrayLength) == 1031 &&
                   layout.typeObjectType != 0;
    return layout;
}
} // namespace

const ScriptingLayout& GetScriptingLayout()
{
    // A static local is initialised once even when threads race to it, so a failure is logged once
    // and not measured again.
    static const ScriptingLayout s_Layout = [] {
        ScriptingLayout measured = Measure();
        if (!measured.valid)
            ErrorString("The managed runtime's string, array or type layout could not be measured");
        return measured;
    }();
    return s_Layout;
}
