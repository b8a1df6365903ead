// KavriEngine.TextAsset: the asset's text as a string, or as a copy of its raw bytes. The text may
// hold any bytes; as a string it is read as UTF-8, and text that is not UTF-8 reads as "".
#include <cstring>
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/TextAsset/TextAsset.h"

namespace
{
MonoString* TextAsset_Get_Custom_PropText(MonoObject* self)
{
    const KavriStr& text = ScriptingSelf<TextAsset>(self).GetScript();
    return scripting_string_new_len(text.data(), static_cast<unsigned int>(text.size()));
}

MonoArray* TextAsset_Get_Custom_PropBytes(MonoObject* self)
{
    const KavriStr& text = ScriptingSelf<TextAsset>(self).GetScript();
    const ScriptingManager* manager = GetScriptingManagerPtr();
    MonoArray* bytes =
        scripting_array_new(manager != nullptr ? manager->GetCommonClasses().byteClass : nullptr, text.size());
    if (bytes != nullptr && !text.empty())
        std::memcpy(scripting_array_element_ptr(bytes, 0, 1), text.data(), text.size());
    return bytes;
}
} // namespace
