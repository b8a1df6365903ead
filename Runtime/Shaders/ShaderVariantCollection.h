#pragma once
// ShaderVariantCollection (class 200): the variants (pass type and keywords) of each shader that
// a game wants prepared on the device before their first use. Warming a collection up sets each
// listed variant's pass once and draws a triangle whose vertices are all zero (nothing shows),
// so that the device has created its programs; Shader::WarmupAllShaders does that for every
// keyword variant of every pass of every loaded shader.
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"
#include "Runtime/Shaders/ShaderKeywords.h"

class ChannelAssigns;
class RuntimePass;
class RuntimeShader;
class Shader;

class ShaderVariantCollection : public NamedObject
{
    REGISTER_CLASS(ShaderVariantCollection, NamedObject)
    DECLARE_OBJECT_SERIALIZE(ShaderVariantCollection)

public:
    struct VariantInfo
    {
        DECLARE_SERIALIZE_NO_PPTR(VariantInfo)
        ShaderKeywordSet keywords; // stored as the keyword names
        int32_t passType = 0;      // a light mode, 0 "ALWAYS" to 11 "META"

        // By pass type, then by keyword words from the highest down.
        bool operator<(const VariantInfo& other) const;
        bool operator==(const VariantInfo& other) const;
    };
    // Stored as a "set"; read in stored order.
    class VariantSet : public std::vector<VariantInfo>
    {
    };
    struct ShaderInfo
    {
        DECLARE_SERIALIZE_NO_PPTR(ShaderInfo)
        VariantSet variants; // sorted, no two equal
    };
    using ShaderMap = std::map<PPtr<Shader>, ShaderInfo>;

    ShaderVariantCollection(MemLabelId label, ObjectCreationMode mode);

    // False for a null shader, a pass type outside 0 to 11, or a variant already listed.
    bool AddVariant(Shader* shader, int passType, const ShaderKeywordSet& keywords);
    bool RemoveVariant(Shader* shader, int passType, const ShaderKeywordSet& keywords);
    bool ContainsVariant(Shader* shader, int passType, const ShaderKeywordSet& keywords) const;
    // The same with keyword names (trimmed of spaces and tabs; empty ones skipped).
    bool AddVariant(Shader* shader, int passType, const std::vector<std::string>& keywords);
    bool RemoveVariant(Shader* shader, int passType, const std::vector<std::string>& keywords);
    bool ContainsVariant(Shader* shader, int passType, const std::vector<std::string>& keywords) const;
    void Clear();

    int GetShaderCount() const { return int(m_Shaders.size()); }
    int GetVariantCount() const;
    bool IsWarmedUp() const { return m_WarmedUp; }
    const ShaderMap& GetShaders() const { return m_Shaders; }

    // Once after each change: sets each listed variant's pass on the current device and draws
    // with it. Returns the number of draws.
    int WarmUp();

private:
    ShaderMap m_Shaders;
    bool m_WarmedUp = false;
};

// Every keyword variant of every normal pass of every loaded shader, once per pass and program
// list; prints "Shader warmup: <shaders> shaders <combinations> combinations <seconds>s".
// Returns the number of combinations.
int WarmupAllShaders();

// Sets a pass of the shader on the current device for the pass context's keywords: chooses (and
// compiles) each stage's program variant. Returns the channel bindings to draw with: the chosen
// vertex program variant's, or the pass's own when it has no vertex program; null when a vertex
// program has no usable variant. The property sheets, texture environments and render state of
// the pass application join here once they exist.
const ChannelAssigns* ApplyPassForWarmup(const RuntimeShader& shader, const RuntimePass& pass,
                                         Tintral::ShaderPassContext& context);

// The light mode of a name as a pass's "LightMode" tag gives it, or -1.
int FindLightModeByName(const char* name);

// Keyword names made into a set: each trimmed of spaces and tabs, empty ones skipped, unknown
// ones created.
ShaderKeywordSet KeywordSetFromNames(const std::vector<std::string>& names);

template<>
struct SerializeTraits<ShaderVariantCollection::VariantSet>
    : SerializeTraitsForSequence<ShaderVariantCollection::VariantSet, ShaderVariantCollection::VariantInfo, true>
{
    static const char* GetTypeString(const void* = nullptr) { return "set"; }
    static void ResizeSTLStyleArray(ShaderVariantCollection::VariantSet& data, size_t count, MemLabelId)
    {
        data.resize(count);
    }
};
