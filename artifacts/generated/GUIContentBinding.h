#pragma once
// The GUI bindings' conversions: a managed GUIContent (text, image, tooltip, in that order after
// the object header) into the static native content record the next conversion reuses (a second
// record for prefix labels), managed strings into UTF-16 and back.
#include <string>
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/Mono/MonoTypes.h"

// Borrows the managed strings (valid during the internal call). A null content logs
// "GUIContent is null. Use GUIContent.none." and gives an empty record.
const GUIContent& FillStaticGUIRecord(MonoObject* content);
const GUIContent& FillPrefixGUIRecord(MonoObject* content);
std::u16string_view BorrowManagedString(MonoString* text);
// Null for an empty text.
MonoString* NewManagedString(const std::u16string& text);
