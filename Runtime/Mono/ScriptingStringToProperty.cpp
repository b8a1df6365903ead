#include "Runtime/Mono/ScriptingStringToProperty.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
// Names shorter than this that are all ASCII are copied into a stack buffer: property names are
// short, and this path needs neither the runtime nor the heap.
const int32_t kStackNameLimit = 256;
} // namespace

Tintral::FastPropertyName ScriptingStringToProperty(ICallString name)
{
    Tintral::FastPropertyName property;
    if (name.IsNull())
        return property;
    const int32_t length = name.Length();
    char buffer[kStackNameLimit];
    if (length < kStackNameLimit &&
        CopyAsciiUtf16(buffer, scripting_string_chars(name.str), static_cast<size_t>(length)))
    {
        buffer[length] = '\0';
        property.Init(buffer);
        return property;
    }
    const KavriStr utf8 = name.AsUTF8();
    // The conversion gives nothing for a string it refuses; interning that as "" would make
    // an unrelated property of it.
    if (utf8.empty() && scripting_string_chars(name.str)[0] != 0)
        return property;
    property.Init(utf8.c_str());
    return property;
}
