#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/ScriptingWrappers.h"

int32_t ICallString::Length() const { return scripting_string_length(str); }

KavriStr ICallString::AsUTF8() const
{
    KavriStr text = scripting_cpp_string_for(str);
    // Native code reads the text as a C string; what follows an embedded zero would be lost
    // there anyway, so it is cut here, where both paths agree.
    const size_t zero = text.find('\0');
    if (zero != KavriStr::npos)
        text.resize(zero);
    return text;
}
