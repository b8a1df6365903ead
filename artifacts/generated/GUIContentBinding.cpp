/*
 * Converts between managed GUI values and native ones. Both record fillers go through Fill, each
 * with its own static record, so a prefix label's content survives a conversion of the other kind,
 * but not a second one of its own.
 */
#include "artifacts/generated/GUIContentBinding.h"

#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Serialization/SerializationCommand.h"

namespace
{
MonoObject* FieldAt(MonoObject* object, int index)
{
    MonoObject* value;
    // Relies on the fields being consecutive pointer-sized references: with 8-byte pointers, index
    // 2 lies 16 bytes past the header.
    std::memcpy(&value, reinterpret_cast<const char*>(object) + kScriptObjectHeaderSize + size_t(index) * sizeof(void*),
                sizeof(value));
    return value;
}

const GUIContent& Fill(GUIContent& record, MonoObject* content)
{
    // Clears what the previous conversion left, so a null content cannot show old text or image.
    record = GUIContent();
    if (content == nullptr)
    {
        WarningString("GUIContent is null. Use GUIContent.none.");
        return record;
    }
    record.text = BorrowManagedString(reinterpret_cast<MonoString*>(FieldAt(content, 0)));
    MonoObject* image = FieldAt(content, 1);
    record.image = image != nullptr ? GetInstanceIDFromScriptingWrapper(image) : 0;
    record.tooltip = BorrowManagedString(reinterpret_cast<MonoString*>(FieldAt(content, 2)));
    return record;
}
} // namespace

std::u16string_view BorrowManagedString(MonoString* text)
{
    if (text == nullptr)
        return std::u16string_view();
    const int32_t length = ICallString{text}.Length();
    return std::u16string_view(reinterpret_cast<const char16_t*>(scripting_string_chars(text)), size_t(length));
}

MonoString* NewManagedString(const std::u16string& text)
{
    if (text.empty())
        return nullptr;
    // No length is passed on, so the end of the text is marked by the terminating zero that c_str
    // supplies.
    std::u16string terminated = text;
    return scripting_string_new_utf16(reinterpret_cast<const uint16_t*>(terminated.c_str()));
}

const GUIContent& FillStaticGUIRecord(MonoObject* content)
{
    static GUIContent s_Record;
    return Fill(s_Record, content);
}

const GUIContent& FillPrefixGUIRecord(MonoObject* content)
{
    static GUIContent s_Record;
    return Fill(s_Record, content);
}
