#pragma once
// Pointers to classes defined above the layers that store them: the class declared by name and
// its pointers' type name in type trees ("PPtr<" + class name + ">"). The class's own header
// includes this file, so every file that names such a pointer sees the same name.
#include "Runtime/ObjectModel/PPtr.h"

// The 2D texture (the textures library), stored by the player settings (cursor, splash screen).
class Texture2D;
template<> struct PPtrTypeName<Texture2D>
{
    static const char* Get() { return "PPtr<Texture2D>"; }
};
// The script behaviour (the scripting host), stored by animator controllers as their state
// machine behaviours.
class MonoBehaviour;
template<> struct PPtrTypeName<MonoBehaviour>
{
    static const char* Get() { return "PPtr<MonoBehaviour>"; }
};
