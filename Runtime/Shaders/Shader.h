#pragma once
// Shader (class 48): the asset holding shader-language text. Loading parses the text into a
// runtime shader for the current device (sub-shaders, passes and their program variant lists);
// a text that cannot be used there draws with the built-in error shader, whose runtime shader
// every failed shader shares. Shaders find each other by name (UsePass, Fallback, the scripting
// lookup) through the shader name map: every parsed shader enters it under the name its text
// gives, and legacy names lead to their current ones. The global maximum level of detail limits
// which sub-shader each shader uses; the global keywords live in the default pass context.
//
// Parsing builds for the current device (ShaderBuildTargetForDevice) and gives every program
// slot its variant list, the first variant compiled at once. Problems are logged as "Shader
// error in '<shader>': <message> at line <n>" (under the asset's name when the text is too
// broken to name its shader); a shader that cannot be used logs "WARNING: Shader Unsupported:
// '<shader>' - Setting to default shader." The stored form is the text asset's, then
// "m_Dependencies" and "m_ShaderIsBaked" (always written as true). 78 legacy names lead to
// current ones (GetLegacyShaderReplacementName).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/ObjectModel/TextAsset/TextAsset.h"

class RuntimeShader;
class RuntimePass;
class ShaderErrorList;
class ChannelAssigns;
namespace Tintral
{
class PropertySheet;
class ShaderPassContext;
}

class Shader : public TextAsset
{
    REGISTER_CLASS(Shader, TextAsset)
    DECLARE_OBJECT_SERIALIZE(Shader)

public:
    Shader(MemLabelId label, ObjectCreationMode mode);
    ~Shader() override;

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    // The name the text gives ("Shader \"name\""), not the object's name.
    const char* GetName() const override { return m_ShaderName.c_str(); }

    // Stores the text and parses it; false when the shader fell back to the error shader.
    bool SetSourceText(const KavriStr& text);
    // Builds the runtime shader from text; problems are logged naming the shader.
    void Parse(const char* text, size_t length);
    void ParseIfNeeded();
    // Re-resolves the active sub-shader and finds the shadow-caster pass again.
    void UpdateShadowCasterPass();

    // The runtime shader in use: the shader's own, or the error shader's (null only while
    // dropped by the loading thread).
    const RuntimeShader* GetRuntimeShader() const;
    RuntimeShader* GetOwnRuntimeShader() const { return m_Runtime.get(); }
    bool IsSupported() const { return m_Runtime != nullptr; }
    bool NeedsParse() const { return m_NeedsParse; }
    const std::string& GetShaderName() const { return m_ShaderName; }
    int GetActiveSubShaderIndex() const;
    int GetMaximumLOD() const;
    void SetMaximumLOD(int lod);
    const RuntimePass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
    int GetShadowCasterPassIndex() const { return m_ShadowCasterPassIndex; }
    // The index of the first sub-shader whose tag of that name has exactly that value, or -1.
    int FindItemIndex(const char* tag, const char* value) const;

    // Applies a pass of the runtime shader in use to the current device (ApplyRuntimeShaderPass).
    const ChannelAssigns* ApplyPass(int subShader, int pass, uint32_t stateKey, const Tintral::PropertySheet* sheet,
                                    const Tintral::ShaderPassContext& context) const;
    // Whether that pass may be recorded into a display list (RuntimePassCanBeRecorded).
    bool CanRecordPass(int subShader, int pass) const;
    // The shadow-caster pass for the sub-shader: its own, else the shader's first (any
    // sub-shader); null when the sub-shader casts no shadows or none exists.
    RuntimePass* GetShadowCasterPassToUse(int subShader, int& passIndex) const;

    // The problems of the last parse (empty after a clean one), with their lines.
    const ShaderErrorList& GetParseErrors() const { return *m_Errors; }

    std::vector<PPtr<Shader>>& GetDependencies() { return m_Dependencies; }
    bool IsBaked() const { return m_ShaderIsBaked; }
    void SetBaked(bool baked) { m_ShaderIsBaked = baked; }

    // After a device change: every shader drops its runtime shader and parses its text again.
    static void ReloadAllShaders();
    // Drops the runtime shader for the error shader's (the replacement of ProcessPendingShaders).
    void ReplaceWithErrorShader() { UseErrorShader(); }

    static int GetGlobalMaximumLOD();
    // Re-resolves every loaded shader's active sub-shader when the value changes.
    static void SetGlobalMaximumLOD(int lod);

    // Global keywords (the default pass context's enabled set); unknown names are created.
    static void EnableKeyword(const char* name);
    static void DisableKeyword(const char* name);
    static bool IsKeywordEnabled(const char* name);

private:
    void UseErrorShader();
    void ForgetShadowCaster();

    std::shared_ptr<RuntimeShader> m_Runtime; // null: the error shader's is used
    bool m_Dropped = false;                   // runtime dropped by the loading thread
    const RuntimePass* m_ShadowCasterPass = nullptr;
    int m_ShadowCasterPassIndex = 0;
    std::string m_ShaderName;
    std::vector<PPtr<Shader>> m_Dependencies;
    bool m_ShaderIsBaked = false;
    bool m_NeedsParse = false;
    std::unique_ptr<ShaderErrorList> m_Errors;
};

// Chooses the active sub-shader and the sub-shader of each rendering path under the shader's
// level-of-detail limit (its own, or the global one when it has none), and reads the active
// sub-shader's queue, projector and batching tags.
void ResolveActiveSubShader(RuntimeShader& shader);
// A queue name ("Background", "Geometry", "AlphaTest", "Transparent", "Overlay"; letter case
// aside), optionally followed by a signed offset ("Transparent+1"); false for anything else.
bool ParseRenderQueue(const std::string& text, int& queue);
// Whether the shader must not be batched: always, or (mode 2) while the fade is not 0.
bool ShaderDisablesBatching(const Shader& shader, float lodFade);

// Shaders whose program variants turned out unusable while drawing: re-checked (sub-shaders that
// can no longer run are dropped) or replaced by the error shader at the end of the frame.
void QueueShaderForRecheck(const Shader& shader);
void QueueShaderForReplacement(const Shader& shader);
void ProcessPendingShaders();
void ClearPendingShaderQueues();

// The pass of a runtime shader by sub-shader and pass index; null when either is out of range.
RuntimePass* FindRuntimePass(const RuntimeShader& shader, int subShader, int pass);
// A pass may be recorded unless it grabs the screen or its device states depend on property
// values beyond the material's state key.
bool RuntimePassCanBeRecorded(const RuntimePass& pass);
// Applies the pass to the current device: each program slot's variant is chosen for the
// context's keywords (a rejected variant queues the owner for a re-check and the next best is
// taken; a slot left without a usable variant queues it for replacement), then the programs,
// fixed-function state and device states are applied (ApplyPass). A grab pass grabs the screen
// (ApplyGrabPass) and, like every pass that is not a normal one, answers null. The owner may be
// null.
const ChannelAssigns* ApplyRuntimeShaderPass(RuntimePass& pass, const Shader* owner, uint32_t stateKey,
                                             const Tintral::PropertySheet* sheet,
                                             const Tintral::ShaderPassContext& context);
// The shadow-caster pass of a sub-shader of the runtime shader (see GetShadowCasterPassToUse);
// `shaderCaster` is the shader's own first shadow-caster pass and index.
RuntimePass* ShadowCasterPassForSubShader(const RuntimeShader& shader, int subShader, const RuntimePass* shaderCaster,
                                          int shaderCasterIndex, int& passIndex);

// The light-mode pass of any sub-shader (in order), with its index in the sub-shader; null and
// index 0 when none.
const RuntimePass* FindPassWithLightMode(const RuntimeShader& shader, int lightMode, int& passIndex);

// Shader names and the shaders registered under them: an ordered map from instance ID to name
// and, kept in step, the names in insertion order with their IDs.
class NameToObjectMap
{
public:
    // Replaces any earlier name of the ID.
    void Add(const std::string& name, int instanceID);
    bool Remove(int instanceID);
    void Clear();
    // The IDs registered under the name, in insertion order.
    std::vector<int> Find(const std::string& name) const;
    const std::map<int, std::string>& GetObjectToName() const { return m_ObjectToName; }

private:
    std::map<int, std::string> m_ObjectToName;
    std::multimap<std::string, int> m_NameToObject;
};

// The name map parsed shaders enter: the script mapper's (ScriptMapper.h) once it exists, before
// that a process-wide one whose names the script mapper takes over when it is loaded.
NameToObjectMap& GetShaderNameMap();
// Moves the names of the process-wide map into the script mapper's (IDs it holds keep theirs).
void MergeParsedShaderNames(NameToObjectMap& into);
// The shader registered in the map under the name (a later registration wins unless it is
// hidden with all of the flags 61), else under the legacy name's current name; null when none.
Shader* FindShaderInNameMap(const NameToObjectMap& map, const std::string& name);
// The shader of that name through the script mapper (ScriptMapper::FindShader), or the
// process-wide map while there is no script mapper.
Shader* FindShaderByName(const std::string& name);
// The current name of a legacy shader name, or null.
const char* GetLegacyShaderReplacementName(const std::string& name);
// Baked: the first of the list whose shader name (or its legacy replacement) matches; else the
// name map, and the found shader joins the list. The found shader is parsed when it needs to be.
Shader* FindShaderForDependency(const std::string& name, std::vector<PPtr<Shader>>& dependencies, bool baked);

// Fills the class-table rows of the shader, compute shader, variant collection, material,
// procedural material and script mapper classes (call before RegisterAllCoreClasses; the player's
// RegisterPlayerCoreClasses does).
void RegisterShaderClasses();
