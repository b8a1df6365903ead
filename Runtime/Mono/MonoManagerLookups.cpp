// Finding managed classes and assemblies by name, index and image.
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"

using namespace MonoApi;

// A manager loaded from data before the runtime started (or without it) finds no class: the
// runtime's functions are not bound then.
MonoClass* MonoManager::GetMonoClass(const char* name, const char* nameSpace) const
{
    if (!IsScriptingRuntimeStarted())
        return nullptr;
    // The first match wins, so a core library class hides one with the same name and namespace in
    // the engine or a script assembly.
    if (MonoClass* klass = mono_class_from_name(mono_get_corlib(), nameSpace, name))
        return klass;
    for (MonoImage* image : m_AssemblyImages)
    {
        if (image == nullptr)
            continue;
        if (MonoClass* klass = mono_class_from_name(image, nameSpace, name))
            return klass;
    }
    return nullptr;
}

MonoClass* MonoManager::GetMonoClassCaseInsensitive(const char* name, const char* nameSpace) const
{
    // Unlike GetMonoClass, this leaves out the core library. It needs no check for a started
    // runtime, because without loaded images no runtime function is reached.
    for (MonoImage* image : m_AssemblyImages)
    {
        if (image == nullptr)
            continue;
        if (MonoClass* klass = mono_class_from_name_case(image, nameSpace, name))
            return klass;
    }
    return nullptr;
}

std::vector<MonoClass*> MonoManager::GetMonoClassesCaseInsensitive(const char* name) const
{
    std::vector<MonoClass*> classes;
    for (MonoImage* image : m_AssemblyImages)
    {
        if (image == nullptr)
            continue;
        // Takes at most one class per image, so the result can hold namesakes from different
        // assemblies, in index order.
        if (MonoClass* klass = mono_class_from_name_case(image, nullptr, name))
            classes.push_back(klass);
    }
    return classes;
}

MonoClass* MonoManager::GetBuiltinMonoClass(const char* name, const char* nameSpace, bool optional) const
{
    // Index 0 is the engine slot, so a non-empty array is enough to read it. The slot itself may
    // still be null after a failed load.
    MonoImage* engineImage = m_AssemblyImages.empty() ? nullptr : m_AssemblyImages[kEngineAssembly];
    MonoClass* klass = engineImage != nullptr ? mono_class_from_name(engineImage, nameSpace, name) : nullptr;
    // Logging does not stop the call: null is still returned, and the caller has to handle it.
    if (klass == nullptr && !optional)
        ErrorString(Format("Mono Class %s couldn't be found! This might lead to random crashes later on!", name));
    return klass;
}

MonoClass* MonoManager::GetBuiltinMonoClass(const char* name, bool optional) const
{
    return GetBuiltinMonoClass(name, "KavriEngine", optional);
}

MonoClass* MonoManager::GetMonoClassWithAssemblyName(const KavriStr& name, const KavriStr& nameSpace,
                                                     const KavriStr& assemblyName) const
{
    if (!IsScriptingRuntimeStarted())
        return nullptr;
    MonoImage* image = nullptr;
    // A listed name settles the search. If its image is not loaded, or its index lies past the
    // image array, the result is null and the runtime's own assemblies are not tried.
    if (assemblyName == "mscorlib.dll")
        image = mono_get_corlib();
    else if (const int index = GetAssemblyIndexFromAssemblyName(assemblyName); index != -1)
        image = index < static_cast<int>(m_AssemblyImages.size()) ? m_AssemblyImages[index] : nullptr;
    else
    {
        // Only the exact lower-case extension names a file; anything else is an assembly name.
        KavriStr parsedName = assemblyName;
        // "Game.dll" is cut to "Game", while "Game.DLL" stays whole. A bare ".dll" is also kept,
        // since the length must exceed 4.
        if (parsedName.size() > 4 && parsedName.compare(parsedName.size() - 4, 4, ".dll") == 0)
            parsedName.resize(parsedName.size() - 4);
        MonoAssemblyName* parsed = nullptr;
        if (mono_assembly_name_parse(parsedName.c_str(), &parsed) && parsed != nullptr)
        {
            // Finds an assembly that is already loaded and does not load one, so a look-up has no
            // such side effect.
            if (MonoAssembly* assembly = mono_assembly_loaded(parsed))
                image = mono_assembly_get_image(assembly);
        }
    }
    return image != nullptr ? mono_class_from_name(image, nameSpace.c_str(), name.c_str()) : nullptr;
}

MonoClass* MonoManager::FindClassByName(const char* assemblyName, const char* nameSpace, const char* name)
{
    MonoManager* manager = GetMonoManagerPtr();
    // The static form depends on the context slot and finds nothing until a manager has taken it.
    if (manager == nullptr)
        return nullptr;
    return manager->GetMonoClassWithAssemblyName(KavriStr(name), KavriStr(nameSpace), KavriStr(assemblyName));
}

MonoAssembly* MonoManager::GetAssembly(int index) const
{
    // A negative index, one past the end and a slot with nothing loaded all give null.
    if (index < 0 || index >= static_cast<int>(m_AssemblyImages.size()) || m_AssemblyImages[index] == nullptr)
        return nullptr;
    return mono_image_get_assembly(m_AssemblyImages[index]);
}

// Compares pointers, so pass a real image: null would match the first slot with nothing loaded.
int MonoManager::GetAssemblyIndexFromImage(MonoImage* image) const
{
    for (size_t i = 0; i < m_AssemblyImages.size(); ++i)
    {
        if (m_AssemblyImages[i] == image)
            return static_cast<int>(i);
    }
    return -1;
}

// The match is exact, including case and extension: "Game" does not find "Game.dll". The index is
// valid for the names but can lie past the end of the images, which grow only during loading.
int MonoManager::GetAssemblyIndexFromAssemblyName(const KavriStr& name) const
{
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        if (m_AssemblyNames[i] == name)
            return static_cast<int>(i);
    }
    return -1;
}

KavriStr MonoManager::GetAssemblyIdentifierFromImage(MonoImage* image) const
{
    const int index = GetAssemblyIndexFromImage(image);
    // The names can be replaced through SetAssemblyNames after loading, so the index is checked
    // against their count too. An unknown image gives an empty string.
    return index >= 0 && index < static_cast<int>(m_AssemblyNames.size()) ? m_AssemblyNames[index] : KavriStr();
}
