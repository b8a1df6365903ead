#pragma once
// The fields of components that legacy curves reach by their serialized names: a dotted path
// from the component's stored root ("m_Intensity", "m_Color.r") to a float (bindType 5) or a
// one-byte boolean (6) that the component stores in itself. Each class's stored layout is
// described once (its type tree, with every field's byte offset) and kept until clean-up.
// Script fields, which live in the managed object, do not bind here. Main thread only.
#include <cstdint>

class Object;

// Finds the field: true with its address inside target and its bindType (5 float, 6 boolean
// byte: "bool", or "UInt8" stored as a boolean); false for a missing part of the path, a field
// without an offset inside the object, or a field of any other type.
bool BindLegacyFieldProperty(Object& target, const char* attribute, void*& value, int32_t& bindType);

// Frees every kept layout (the start-up registry's clean-up; kept layouts are rebuilt on use).
void CleanupLegacyTypeTreeCache();
