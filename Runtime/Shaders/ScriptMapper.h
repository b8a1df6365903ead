#pragma once
// ScriptMapper (class 94), the global manager in slot 4: shader names and the shaders they lead
// to. The game's data carries its map (the built-in and the game's shaders by name); every shader
// parsed at run time enters it too. Finding a shader by name (materials made by name, the
// scripting lookup, the default materials) goes through FindShader; FindShaderByName (the
// native side of Shader.Find) leads here.
//
// Stored as "m_Shaders" (shader references with their names), which the walk for unused assets
// skips unless "m_PreloadShaders" is set; the game builder writes the table.
#include <map>
#include <string>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/ObjectModel/Managers/GameManager.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"
#include "Runtime/Shaders/Shader.h"

class ScriptMapper : public GlobalGameManager
{
    REGISTER_CLASS(ScriptMapper, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(ScriptMapper)

public:
    ScriptMapper(MemLabelId label, ObjectCreationMode mode);
    ~ScriptMapper() override;

    // Takes over the names shaders parsed before the manager existed entered.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The shader registered under the name: a later registration wins unless it is hidden with
    // all of the flags 61; else, once, under the legacy name's current name. Null when none.
    Shader* FindShader(const std::string& name) const;
    // Registers the shader under its shader name (replacing any earlier name of it).
    void AddShader(Shader& shader);
    void AddBuiltinShader(const std::string& name, PPtr<Shader> shader);
    bool GetPreloadShaders() const { return m_PreloadShaders; }
    void SetPreloadShaders(bool preload) { m_PreloadShaders = preload; }

    NameToObjectMap& GetShaders() { return m_Shaders; }
    const NameToObjectMap& GetShaders() const { return m_Shaders; }

private:
    NameToObjectMap m_Shaders;
    bool m_PreloadShaders = false;
};

// The manager in slot 4, or null when none is loaded.
ScriptMapper* GetScriptMapperPtr();
ScriptMapper& GetScriptMapper();
