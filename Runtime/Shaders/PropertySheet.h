#pragma once
// Property sheets: shader property values by interned name (floats, four-float vectors, 4x4
// matrices, texture environments, compute buffers). Every shader has a default sheet built
// from its Properties block, every material a sheet of its own, and the frame's pass context
// one global sheet with the global shader properties.
//
// A draw resolves each property reference in a fixed order: the device's built-in values for
// built-in names (never kept in a sheet), then the local (material) sheet, then the global
// sheet, then a default. The Find*PropertyValue functions do that and say where the value came
// from, which decides whether a display-list recording needs a patch.
//
// A texture property keeps three companion vectors next to it: "<name>_ST" (scale times the
// texture's UV scale, offset), "<name>_TexelSize" (texel width and height, width, height) and
// "<name>_HDR" (the texture's decode values). They live in the sheet's vector map, or, for a
// built-in texture name, in the device's built-in vectors; the environment's entry points at
// them, so they are found once and then updated in place.
//
// Sheets are edited and read on the main thread. Maps are ordered by name index; their nodes
// never move, which is what keeps the companion pointers and the texture links valid.
#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/TexEnv.h"

class Texture;
struct BuiltinTexEnv;

// Where a value was found.
enum ShaderPropertyFound
{
    kPropertyFoundInSheet = 0,
    kPropertyFoundGlobal = 1,
    kPropertyFoundBuiltin = 2,
    kPropertyUnnamed = 3,
    kPropertyNotFound = 4 // the default value was used
};

namespace Tintral
{
class ShaderPassContext;

class PropertySheet
{
public:
    struct TexEnvEntry
    {
        TexEnvEntry() = default;
        explicit TexEnvEntry(const TexEnv& source) : texEnv(source) {}

        TexEnv texEnv;
        Vector4f* scaleOffset = nullptr;
        Vector4f* texelSize = nullptr;
        Vector4f* hdrDecode = nullptr;
    };
    typedef std::map<int32_t, float> FloatMap;
    typedef std::map<int32_t, Vector4f> VectorMap;
    typedef std::map<int32_t, Matrix4x4f> MatrixMap;
    typedef std::map<int32_t, TexEnvEntry> TexEnvMap;
    typedef std::map<int32_t, uint32_t> ComputeBufferMap;

    PropertySheet() = default;
    // Copies every value; each texture environment is copied (and linked to its texture),
    // owned by the new sheet, with its companions made in the new sheet and their values
    // copied. The copy's reference count is 1 and it has no cached-state flag.
    PropertySheet(const PropertySheet& other);
    PropertySheet& operator=(const PropertySheet&) = delete;
    // Unlinks and frees every texture environment.
    ~PropertySheet();

    // Shared holders (materials, shaders) count their references; the last Release deletes.
    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    void SetFloat(FastPropertyName name, float value);
    void SetVector(FastPropertyName name, const Vector4f& value);
    void SetMatrix(FastPropertyName name, const Matrix4x4f& value);
    // A missing vector starts as zeros; indices outside 0..3 do nothing.
    void SetVectorComponent(FastPropertyName name, int index, float value);
    void SetComputeBuffer(FastPropertyName name, uint32_t buffer);
    void AddColorProperty(FastPropertyName name) { m_ColorProperties.insert(name.index); }
    bool IsColorProperty(FastPropertyName name) const { return m_ColorProperties.count(name.index) != 0; }
    // In any of the value maps (colour flags do not count).
    bool HasProperty(FastPropertyName name) const;

    // The texture environment of the name with its companions, created when absent (no
    // texture, property dimension 5, unit scales, zero offset).
    TexEnvEntry& GetOrCreateTexEnv(FastPropertyName name);
    // Points each missing companion of the entry at its vector, creating it when needed.
    void MakeTexEnvCompanions(FastPropertyName name, TexEnvEntry& entry);
    // Binds the texture (null: unbinds) and refreshes the companions. A texture whose
    // dimension the property does not accept is logged and bound all the same.
    TexEnv& SetTexture(FastPropertyName name, Texture* texture);
    // Binds a raw 2D texture ID with the given UV scale and texel size (texel x, texel y,
    // width, height); ID 0 unbinds.
    void SetTextureWithTexel(FastPropertyName name, TextureID texture, int width, int height, float texelX,
                             float texelY, float uvScaleX, float uvScaleY);
    TexEnv& SetTextureWithScaleOffset(FastPropertyName name, Texture* texture, float scaleX, float scaleY,
                                      float offsetX, float offsetY);
    void SetTextureOffset(FastPropertyName name, float x, float y);
    void SetTextureScale(FastPropertyName name, float x, float y);
    // 0 scale x, 1 scale y, 2 offset x, 3 offset y.
    void SetTextureScaleOffsetComponent(FastPropertyName name, int index, float value);
    // Adds a copy of the environment with its companions, whose values come from the source
    // entry when one is given.
    TexEnvEntry& AddTexEnv(FastPropertyName name, const TexEnv& texEnv, const TexEnvEntry* source = nullptr);

    // This sheet's own values (null when absent).
    const float* GetFloat(FastPropertyName name) const;
    const Vector4f* GetVector(FastPropertyName name) const;
    const Matrix4x4f* GetMatrix(FastPropertyName name) const;
    const TexEnv* GetTexEnv(FastPropertyName name) const;
    TexEnv* GetTexEnv(FastPropertyName name);
    const TexEnvEntry* GetTexEnvEntry(FastPropertyName name) const;

    const FloatMap& GetFloats() const { return m_Floats; }
    const VectorMap& GetVectors() const { return m_Vectors; }
    const MatrixMap& GetMatrices() const { return m_Matrices; }
    const TexEnvMap& GetTexEnvs() const { return m_TexEnvs; }
    const ComputeBufferMap& GetComputeBuffers() const { return m_ComputeBuffers; }

    // For each float and vector of A: B's value (0 when B lacks it) times t plus A's times
    // (1 - t). Other kinds are untouched.
    void LerpProperties(const PropertySheet& a, const PropertySheet& b, float t);
    // Unlinks every texture environment from its texture.
    void ReleaseTexEnvUsers();

    // 108 bytes and, per entry: 8 for a float, 20 for a vector, 68 for a matrix, 20 for a
    // texture, 8 for a colour flag, 8 for a compute buffer.
    int GetMemoryUsage() const;

    // The owner's cached-state flag, set when a texture's scale, offset or mip bias changes.
    void SetCachedStateFlag(bool* dirty) { m_CachedStateDirty = dirty; }
    void MarkCachedStateDirty()
    {
        if (m_CachedStateDirty)
            *m_CachedStateDirty = true;
    }

private:
    Vector4f* CompanionVector(FastPropertyName name, const char* suffix, const Vector4f& initial);
    void RefreshScaleOffset(TexEnvEntry& entry);

    std::atomic<int> m_RefCount{1};
    FloatMap m_Floats;
    VectorMap m_Vectors;
    MatrixMap m_Matrices;
    TexEnvMap m_TexEnvs;
    std::set<int32_t> m_ColorProperties;
    ComputeBufferMap m_ComputeBuffers;
    bool* m_CachedStateDirty = nullptr;
};

// Lookups in the order built-in values, local sheet, global sheet (the pass context's), default
// (0, zeros, identity, buffer 0). Either sheet may be null. They never fail: a name found
// nowhere gives the default with kPropertyNotFound, an unset name (-1) with kPropertyUnnamed.
const float& FindFloatPropertyValue(const PropertySheet* local, const ShaderPassContext& context, FastPropertyName name,
                                    ShaderPropertyFound* found = nullptr);
const Vector4f& FindVectorPropertyValue(const PropertySheet* local, const ShaderPassContext& context,
                                        FastPropertyName name, ShaderPropertyFound* found = nullptr);
const Matrix4x4f& FindMatrixPropertyValue(const PropertySheet* local, const ShaderPassContext& context,
                                          FastPropertyName name, ShaderPropertyFound* found = nullptr);
// A buffer entry holding 0 counts as absent.
uint32_t FindComputeBufferPropertyValue(const PropertySheet* local, const ShaderPassContext& context,
                                        FastPropertyName name, ShaderPropertyFound* found = nullptr);

// The texture environment a pass samples: exactly one of the two pointers is set (the device's
// built-in slot for built-in names).
struct FoundTexEnv
{
    TexEnv* texEnv = nullptr;
    const BuiltinTexEnv* builtin = nullptr;
    ShaderPropertyFound found = kPropertyNotFound;
};
// Accepts an environment with an assigned texture of the dimension (any for 5): the built-in
// slot, the local sheet's (or, when that one is not acceptable, its default texture property's
// in the global sheet or built-in slot), the global sheet's, else the global default
// environment of the dimension (kPropertyNotFound).
FoundTexEnv FindTexEnvForProperty(const PropertySheet* local, const ShaderPassContext& context, FastPropertyName name,
                                  int dimension);
// The same search past the local sheet, for a name the local sheet holds no acceptable entry
// of: `fallback` is the default texture name of the sheet's unassigned entry (invalid when the
// sheet holds none), tried before the name in the global sheet. A display list refreshing a
// texture it recorded from outside the sheet finds exactly what the full search would.
FoundTexEnv FindTexEnvOutsideSheet(const ShaderPassContext& context, FastPropertyName name, FastPropertyName fallback,
                                   int dimension);
// The binding of what FindTexEnvForProperty finds; false when it found nothing bound.
bool FindTextureBinding(const PropertySheet* local, const ShaderPassContext& context, FastPropertyName name,
                        int dimension, TextureBinding& out, ShaderPropertyFound* found = nullptr);
// The dimension of the texture bound to the name (built-in slot, local sheet, global sheet),
// or -1.
int GetTexturePropertyDimension(const PropertySheet* local, const ShaderPassContext& context, FastPropertyName name);
// One environment per dimension 0..5, unbound with unit scales; made on first use.
TexEnv& GetDefaultTexEnv(int dimension);

// Sets the per-frame built-in vectors (times, delta times, colour-space constants) on the
// device. A time override of 0 or more replaces the frame time.
void SetupGlobalShaderProperties(float timeOverride);
}
