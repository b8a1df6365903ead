/*
 * Stores shader property values by name index and resolves them for a draw. Setters write ordered
 * maps, and texture setters also keep up to date the companion vectors that shaders read for
 * scale, texel size and decoding. The free Find functions take a local sheet plus a pass context
 * and return the first match along with where it was found. The context's global sheet is created
 * and deleted by runtime callbacks, so the lookups also cope with it being null. Built-in names go
 * to the device's value block, which SetupGlobalShaderProperties fills with times and colour-space
 * constants.
 */
#include "Runtime/Shaders/PropertySheet.h"
#include <cmath>
#include <string>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// The built-in values of the device the calling thread writes to: the main thread sets them up
// through the device in front (the client, when there is one, keeps its own), the render
// thread reads the device it runs, or the client's while the main thread waits for it.
BuiltinShaderParamValues* BuiltinValues()
{
    // Values registered for the calling thread win over those of a device, so they are tried
    // before asking whether a device exists.
    if (BuiltinShaderParamValues* values = GetThreadBuiltinParamValues())
        return values;
    // Callers must handle null: value lookups then go on to the sheets, companions go into the
    // sheet's own map, and the per-frame setup returns without writing.
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = Thread::CurrentThreadIsMainThread() ? GetGfxDevice() : GetRealGfxDevice();
    return &device.GetBuiltinParamValues();
}

// An entry without a texture never qualifies, whatever its dimension. The caller's kTexDimAny is a
// wildcard, but a 2D request is not met by an entry of another dimension.
bool IsAcceptable(const Tintral::TexEnv& texEnv, int dimension)
{
    return texEnv.GetAssignedTextureID() != 0 && (dimension == kTexDimAny || texEnv.GetDimension() == dimension);
}

bool IsAcceptable(const BuiltinTexEnv& slot, int dimension)
{
    return slot.texture != 0 && (dimension == kTexDimAny || slot.dimension == dimension);
}

void InitializeGlobalPassContext()
{
    // An existing sheet is kept, so running this twice neither leaks it nor loses the global
    // properties in it.
    Tintral::ShaderPassContext& context = GetDefaultPassContext();
    if (!context.properties)
        context.properties = KAVRI_NEW_ALIGNED(Tintral::PropertySheet, kMemShader, 16);
}

void CleanupGlobalPassContext()
{
    Tintral::ShaderPassContext& context = GetDefaultPassContext();
    KAVRI_DELETE(context.properties, kMemShader);
    // Cleared because the lookups test this pointer: after cleanup they skip the global step
    // instead of reading a deleted sheet, and a later initialize creates a new one.
    context.properties = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_GlobalPassContextCallbacks(InitializeGlobalPassContext, CleanupGlobalPassContext,
                                                                 0);
}

namespace Tintral
{
// The value maps are copied whole, but the texture map is rebuilt entry by entry: a plain copy
// would leave the companion pointers aimed at the other sheet's vectors. The vectors have to be
// copied before the loop, so that AddTexEnv finds the companions already present under their
// names.
PropertySheet::PropertySheet(const PropertySheet& other)
    : m_Floats(other.m_Floats), m_Vectors(other.m_Vectors), m_Matrices(other.m_Matrices),
      m_ColorProperties(other.m_ColorProperties), m_ComputeBuffers(other.m_ComputeBuffers)
{
    for (const auto& [index, source] : other.m_TexEnvs)
    {
        FastPropertyName name;
        name.index = index;
        AddTexEnv(name, source.texEnv, &source);
    }
}

PropertySheet::~PropertySheet() { ReleaseTexEnvUsers(); }

void PropertySheet::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this call dropped the last
    // reference. The acquire-release order makes writes by other holders visible before the
    // delete. The caller must not touch the sheet afterwards.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        PropertySheet* self = this;
        KAVRI_DELETE(self, kMemShader);
    }
}

void PropertySheet::SetFloat(FastPropertyName name, float value) { m_Floats[name.index] = value; }

void PropertySheet::SetVector(FastPropertyName name, const Vector4f& value) { m_Vectors[name.index] = value; }

void PropertySheet::SetMatrix(FastPropertyName name, const Matrix4x4f& value) { m_Matrices[name.index] = value; }

void PropertySheet::SetVectorComponent(FastPropertyName name, int index, float value)
{
    // Checked before the map is indexed, so a bad index does not leave a new zero vector behind.
    if (index < 0 || index > 3)
        return;
    m_Vectors[name.index][index] = value;
}

void PropertySheet::SetComputeBuffer(FastPropertyName name, uint32_t buffer) { m_ComputeBuffers[name.index] = buffer; }

// A texture entry counts even with nothing bound, and so does a buffer entry holding 0. Companions
// kept in the sheet count as vectors: once "_MainTex" has an entry, "_MainTex_ST" is reported as
// well.
bool PropertySheet::HasProperty(FastPropertyName name) const
{
    const int32_t key = name.index;
    return m_Floats.count(key) || m_Vectors.count(key) || m_Matrices.count(key) || m_TexEnvs.count(key) ||
           m_ComputeBuffers.count(key);
}

// Finds or creates the vector named by the property plus the suffix, for example "_MainTex" and
// "_ST" give "_MainTex_ST". The returned pointer is kept in the texture entry and written through
// later.
Vector4f* PropertySheet::CompanionVector(FastPropertyName name, const char* suffix, const Vector4f& initial)
{
    const std::string text = std::string(name.GetName()) + suffix;
    FastPropertyName companion(text.c_str());
    // A built-in companion lives in the device's block, where the vector lookups read it. With no
    // block available it falls back to the sheet's map.
    if (companion.IsBuiltinVector())
    {
        if (BuiltinShaderParamValues* builtins = BuiltinValues())
            return &builtins->vectors[companion.BuiltinIndex()];
    }
    // try_emplace leaves an existing vector alone, so a value set or copied earlier under the
    // companion's name survives and `initial` applies to a new one.
    return &m_Vectors.try_emplace(companion.index, initial).first->second;
}

void PropertySheet::MakeTexEnvCompanions(FastPropertyName name, TexEnvEntry& entry)
{
    // Pointers already set are kept, so the name strings are built and looked up once per entry,
    // not on every texture change.
    if (!entry.scaleOffset)
        entry.scaleOffset = CompanionVector(name, "_ST", Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
    if (!entry.texelSize)
        entry.texelSize = CompanionVector(name, "_TexelSize", Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    if (!entry.hdrDecode)
        entry.hdrDecode = CompanionVector(name, "_HDR", GetNoTextureDecodeValues());
}

// The texture setters come through here, and so can rely on the three companion pointers being
// non-null. The reference stays valid while other entries are added, because std::map nodes do not
// move.
PropertySheet::TexEnvEntry& PropertySheet::GetOrCreateTexEnv(FastPropertyName name)
{
    auto [at, inserted] = m_TexEnvs.try_emplace(name.index);
    TexEnvEntry& entry = at->second;
    // A new entry has to know its sheet; an existing one already got its owner when it was added.
    if (inserted)
        entry.texEnv.SetOwner(this);
    MakeTexEnvCompanions(name, entry);
    entry.texEnv.SetScaleOffsetCompanion(entry.scaleOffset);
    return entry;
}

// Needs the companions to be made first, as it writes through the pointer unchecked. Call it after
// every change to scale, offset or UV scale, or the vector shaders read goes stale.
void PropertySheet::RefreshScaleOffset(TexEnvEntry& entry) { *entry.scaleOffset = entry.texEnv.GetScaleOffsetVector(); }

TexEnv& PropertySheet::SetTexture(FastPropertyName name, Texture* texture)
{
    TexEnvEntry& entry = GetOrCreateTexEnv(name);
    TexEnv& texEnv = entry.texEnv;
    if (texture)
    {
        TexEnvTextureInfo info;
        // The texture is described through a hook. When none is installed, `info` keeps its
        // default contents and those are what gets bound.
        if (TextureEnvironmentHooks& hooks = GetTextureEnvironmentHooks(); hooks.describeTexture)
            hooks.describeTexture(*texture, info);
        texEnv.SetTextureInfo(info.texture, info.dimension, texture, entry.scaleOffset);
        *entry.texelSize = Vector4f(info.texelSizeX, info.texelSizeY, float(info.width), float(info.height));
        *entry.hdrDecode = info.decodeValues;
        // Compared after binding, so a mismatch is reported but does not undo the assignment. A
        // property dimension of kTexDimAny takes every texture without a message.
        const int propertyDimension = texEnv.GetPropertyDimension();
        if (propertyDimension != kTexDimAny && propertyDimension != info.dimension)
            ErrorString(Format("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                               GetTextureDimensionName(info.dimension), GetTextureDimensionName(propertyDimension),
                               name.GetName()));
    }
    else
    {
        // Unbinding keeps the entry's current dimension, so a cleared cube property still reports
        // cube.
        texEnv.SetTextureInfo(0, texEnv.GetDimension(), nullptr, entry.scaleOffset);
        *entry.texelSize = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
        *entry.hdrDecode = GetNoTextureDecodeValues();
    }
    RefreshScaleOffset(entry);
    return texEnv;
}

// For textures known by ID alone: no Texture object is linked, the dimension is fixed to 2D, and
// the decode values are those used for no texture, whether or not an ID is given.
void PropertySheet::SetTextureWithTexel(FastPropertyName name, TextureID texture, int width, int height, float texelX,
                                        float texelY, float uvScaleX, float uvScaleY)
{
    TexEnvEntry& entry = GetOrCreateTexEnv(name);
    TexEnv& texEnv = entry.texEnv;
    if (texture != 0)
    {
        texEnv.SetTextureInfo(texture, kTexDim2D, nullptr, entry.scaleOffset);
        // Set before RefreshScaleOffset below, because the scale-offset companion includes the UV
        // scale.
        texEnv.SetUVScale(uvScaleX, uvScaleY);
        *entry.texelSize = Vector4f(texelX, texelY, float(width), float(height));
    }
    else
    {
        texEnv.SetTextureInfo(0, kTexDim2D, nullptr, entry.scaleOffset);
        // Resets the UV scale left by an earlier texture, which would otherwise go on scaling the
        // companion.
        texEnv.SetUVScale(1.0f, 1.0f);
        *entry.texelSize = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    RefreshScaleOffset(entry);
    *entry.hdrDecode = GetNoTextureDecodeValues();
}

TexEnv& PropertySheet::SetTextureWithScaleOffset(FastPropertyName name, Texture* texture, float scaleX, float scaleY,
                                                 float offsetX, float offsetY)
{
    // The calls that follow look the same name up again and reach this same entry, so the
    // reference is still good to return.
    TexEnv& texEnv = SetTexture(name, texture);
    SetTextureOffset(name, offsetX, offsetY);
    SetTextureScale(name, scaleX, scaleY);
    return texEnv;
}

void PropertySheet::SetTextureOffset(FastPropertyName name, float x, float y)
{
    TexEnvEntry& entry = GetOrCreateTexEnv(name);
    entry.texEnv.SetTextureOffset(x, y);
    RefreshScaleOffset(entry);
    // Tells the sheet's owner, if it registered a flag, that state cached from the old offset is
    // out of date.
    MarkCachedStateDirty();
}

void PropertySheet::SetTextureScale(FastPropertyName name, float x, float y)
{
    TexEnvEntry& entry = GetOrCreateTexEnv(name);
    entry.texEnv.SetTextureScale(x, y);
    RefreshScaleOffset(entry);
    MarkCachedStateDirty();
}

void PropertySheet::SetTextureScaleOffsetComponent(FastPropertyName name, int index, float value)
{
    // Changes one of the four numbers, then passes both pairs through the ordinary setters, so the
    // result matches setting the pair directly.
    TexEnvEntry& entry = GetOrCreateTexEnv(name);
    entry.texEnv.SetScaleOffsetComponent(index, value);
    // The same snapping as setting the pair.
    entry.texEnv.SetTextureScale(entry.texEnv.GetScaleX(), entry.texEnv.GetScaleY());
    entry.texEnv.SetTextureOffset(entry.texEnv.GetOffsetX(), entry.texEnv.GetOffsetY());
    RefreshScaleOffset(entry);
    MarkCachedStateDirty();
}

PropertySheet::TexEnvEntry& PropertySheet::AddTexEnv(FastPropertyName name, const TexEnv& texEnv,
                                                     const TexEnvEntry* source)
{
    // Erased first because emplace does nothing when the key exists, which would keep the old
    // environment and its companion pointers.
    m_TexEnvs.erase(name.index);
    auto at =
        m_TexEnvs.emplace(std::piecewise_construct, std::forward_as_tuple(name.index), std::forward_as_tuple(texEnv))
            .first;
    TexEnvEntry& entry = at->second;
    // The copied environment must be told about this sheet, since it was built from one that may
    // belong to another.
    entry.texEnv.SetOwner(this);
    MakeTexEnvCompanions(name, entry);
    if (source)
    {
        // For a built-in texture name both entries can point at the same device vector, and then
        // there is nothing to copy. Otherwise the source's value replaces the initial or earlier
        // one here.
        if (source->scaleOffset && source->scaleOffset != entry.scaleOffset)
            *entry.scaleOffset = *source->scaleOffset;
        if (source->texelSize && source->texelSize != entry.texelSize)
            *entry.texelSize = *source->texelSize;
        if (source->hdrDecode && source->hdrDecode != entry.hdrDecode)
            *entry.hdrDecode = *source->hdrDecode;
    }
    entry.texEnv.SetScaleOffsetCompanion(entry.scaleOffset);
    return entry;
}

const float* PropertySheet::GetFloat(FastPropertyName name) const
{
    auto at = m_Floats.find(name.index);
    return at == m_Floats.end() ? nullptr : &at->second;
}

const Vector4f* PropertySheet::GetVector(FastPropertyName name) const
{
    auto at = m_Vectors.find(name.index);
    return at == m_Vectors.end() ? nullptr : &at->second;
}

const Matrix4x4f* PropertySheet::GetMatrix(FastPropertyName name) const
{
    auto at = m_Matrices.find(name.index);
    return at == m_Matrices.end() ? nullptr : &at->second;
}

const PropertySheet::TexEnvEntry* PropertySheet::GetTexEnvEntry(FastPropertyName name) const
{
    auto at = m_TexEnvs.find(name.index);
    return at == m_TexEnvs.end() ? nullptr : &at->second;
}

const TexEnv* PropertySheet::GetTexEnv(FastPropertyName name) const
{
    const TexEnvEntry* entry = GetTexEnvEntry(name);
    return entry ? &entry->texEnv : nullptr;
}

TexEnv* PropertySheet::GetTexEnv(FastPropertyName name)
{
    auto at = m_TexEnvs.find(name.index);
    return at == m_TexEnvs.end() ? nullptr : &at->second.texEnv;
}

// Writes into this sheet and walks A's keys, so a property held by B alone is ignored. With A = 2,
// B = 10 and t = 0.25 the result is 10 * 0.25 + 2 * 0.75 = 4; if B lacks it, 1.5. t is not
// clamped. Companion vectors are in the vector map and are blended along with the rest.
void PropertySheet::LerpProperties(const PropertySheet& a, const PropertySheet& b, float t)
{
    for (const auto& [key, start] : a.m_Floats)
    {
        auto end = b.m_Floats.find(key);
        const float target = end == b.m_Floats.end() ? 0.0f : end->second;
        m_Floats[key] = target * t + start * (1.0f - t);
    }
    for (const auto& [key, start] : a.m_Vectors)
    {
        auto end = b.m_Vectors.find(key);
        // Taken by value, so writing `out` cannot change the target halfway through when this
        // sheet is B itself.
        const Vector4f target = end == b.m_Vectors.end() ? Vector4f() : end->second;
        Vector4f& out = m_Vectors[key];
        for (int i = 0; i < 4; ++i)
            out[i] = target[i] * t + start[i] * (1.0f - t);
    }
}

void PropertySheet::ReleaseTexEnvUsers()
{
    // The entries stay in the map; what ends is their registration as users of their textures. The
    // destructor calls this while the map is still intact.
    for (auto& [key, entry] : m_TexEnvs)
        entry.texEnv.RemoveTexEnvUser();
}

int PropertySheet::GetMemoryUsage() const
{
    // An estimate from fixed charges, not the real size of the map nodes. One texture with its
    // three companions in the sheet gives 108 + 20 + 3 * 20 = 188.
    return 108 + 8 * int(m_Floats.size()) + 20 * int(m_Vectors.size()) + 68 * int(m_Matrices.size()) +
           20 * int(m_TexEnvs.size()) + 8 * int(m_ColorProperties.size()) + 8 * int(m_ComputeBuffers.size());
}

namespace
{
const PropertySheet* GlobalSheet(const ShaderPassContext& context) { return context.properties; }

// Shared search for the value kinds: `get` returns a pointer into a sheet, or null to move on to
// the next one. The result is a reference to the stored value or to `fallback`, so `fallback` must
// outlive the call; callers pass objects with static lifetime. `found` may be null.
template<class Value, class Getter>
const Value& FindValue(const PropertySheet* local, const ShaderPassContext& context, FastPropertyName name,
                       ShaderPropertyFound* found, const Value& fallback, Getter get)
{
    ShaderPropertyFound where = kPropertyNotFound;
    const Value* value = nullptr;
    if (!name.IsValid())
        where = kPropertyUnnamed;
    else if (local && (value = get(*local)) != nullptr)
        where = kPropertyFoundInSheet;
    else if (const PropertySheet* global = GlobalSheet(context); global && (value = get(*global)) != nullptr)
        where = kPropertyFoundGlobal;
    if (found)
        *found = where;
    return value ? *value : fallback;
}

const float kZeroFloat = 0.0f;
const Vector4f kZeroVector;
const Matrix4x4f& IdentityMatrix() { return Matrix4x4f::identity; }
}

const float& FindFloatPropertyValue(const PropertySheet* local, const ShaderPassContext& context, FastPropertyName name,
                                    ShaderPropertyFound* found)
{
    // Built-in values are vectors: a float reads the first component.
    if (name.IsBuiltinVector())
        if (BuiltinShaderParamValues* builtins = BuiltinValues())
        {
            if (found)
                *found = kPropertyFoundBuiltin;
            return builtins->vectors[name.BuiltinIndex()].x;
        }
    // Reads the sheets' float maps alone, so a name a sheet stores as a vector is not found here,
    // unlike a built-in one.
    return FindValue<float>(local, context, name, found, kZeroFloat,
                            [name](const PropertySheet& sheet) { return sheet.GetFloat(name); });
}

const Vector4f& FindVectorPropertyValue(const PropertySheet* local, const ShaderPassContext& context,
                                        FastPropertyName name, ShaderPropertyFound* found)
{
    if (name.IsBuiltinVector())
        if (BuiltinShaderParamValues* builtins = BuiltinValues())
        {
            if (found)
                *found = kPropertyFoundBuiltin;
            return builtins->vectors[name.BuiltinIndex()];
        }
    return FindValue<Vector4f>(local, context, name, found, kZeroVector,
                               [name](const PropertySheet& sheet) { return sheet.GetVector(name); });
}

const Matrix4x4f& FindMatrixPropertyValue(const PropertySheet* local, const ShaderPassContext& context,
                                          FastPropertyName name, ShaderPropertyFound* found)
{
    if (name.IsBuiltinMatrix())
        if (BuiltinShaderParamValues* builtins = BuiltinValues())
        {
            if (found)
                *found = kPropertyFoundBuiltin;
            return builtins->matrices[name.BuiltinIndex()];
        }
    return FindValue<Matrix4x4f>(local, context, name, found, IdentityMatrix(),
                                 [name](const PropertySheet& sheet) { return sheet.GetMatrix(name); });
}

uint32_t FindComputeBufferPropertyValue(const PropertySheet* local, const ShaderPassContext& context,
                                        FastPropertyName name, ShaderPropertyFound* found)
{
    auto get = [name](const PropertySheet& sheet) -> const uint32_t* {
        auto at = sheet.GetComputeBuffers().find(name.index);
        // Treating 0 as missing lets a cleared buffer in the local sheet fall through to the
        // global sheet's buffer.
        return at == sheet.GetComputeBuffers().end() || at->second == 0 ? nullptr : &at->second;
    };
    static const uint32_t kNoBuffer = 0;
    return FindValue<uint32_t>(local, context, name, found, kNoBuffer, get);
}

TexEnv& GetDefaultTexEnv(int dimension)
{
    static TexEnv s_Defaults[6] = {TexEnv(nullptr, 0), TexEnv(nullptr, 1), TexEnv(nullptr, 2),
                                   TexEnv(nullptr, 3), TexEnv(nullptr, 4), TexEnv(nullptr, 5)};
    // Values outside 0..5 share the kTexDimAny entry, which keeps the index within the array. The
    // environments are shared by all callers, so a change made through the reference is seen by
    // later lookups.
    return s_Defaults[dimension >= 0 && dimension <= 5 ? dimension : kTexDimAny];
}

FoundTexEnv FindTexEnvForProperty(const PropertySheet* local, const ShaderPassContext& context, FastPropertyName name,
                                  int dimension)
{
    FastPropertyName fallback;
    if (!name.IsBuiltinTexture() && name.IsValid() && local != nullptr)
    {
        // The result carries a mutable environment, hence the cast; the search itself changes
        // nothing in the sheet.
        TexEnv* own = const_cast<PropertySheet*>(local)->GetTexEnv(name);
        if (own && IsAcceptable(*own, dimension))
        {
            FoundTexEnv result;
            result.texEnv = own;
            result.found = kPropertyFoundInSheet;
            return result;
        }
        // The sheet has the property but nothing usable in it, so its default texture name goes
        // along and is tried before the name itself in the global sheet.
        if (own)
            fallback = own->GetDefaultTextureName();
    }
    return FindTexEnvOutsideSheet(context, name, fallback, dimension);
}

FoundTexEnv FindTexEnvOutsideSheet(const ShaderPassContext& context, FastPropertyName name, FastPropertyName fallback,
                                   int dimension)
{
    FoundTexEnv result;
    BuiltinShaderParamValues* builtins = BuiltinValues();
    PropertySheet* global = context.properties;
    // A built-in name is looked for in the device slot alone. If that slot is empty or of another
    // dimension, the search goes straight to the default environment and skips the global sheet.
    if (name.IsBuiltinTexture())
    {
        if (builtins && IsAcceptable(builtins->texEnvs[name.BuiltinIndex()], dimension))
        {
            result.builtin = &builtins->texEnvs[name.BuiltinIndex()];
            result.found = kPropertyFoundBuiltin;
            return result;
        }
    }
    else if (name.IsValid())
    {
        // An ordinary default name is looked up in the global sheet, a built-in one in the
        // device's slots. If neither yields an acceptable texture, the search continues with the
        // property's own name.
        if (fallback.IsValid() && !fallback.IsBuiltin())
        {
            TexEnv* other = global ? global->GetTexEnv(fallback) : nullptr;
            if (other && IsAcceptable(*other, dimension))
            {
                result.texEnv = other;
                result.found = kPropertyFoundGlobal;
                return result;
            }
        }
        else if (fallback.IsBuiltinTexture() && builtins &&
                 IsAcceptable(builtins->texEnvs[fallback.BuiltinIndex()], dimension))
        {
            result.builtin = &builtins->texEnvs[fallback.BuiltinIndex()];
            result.found = kPropertyFoundBuiltin;
            return result;
        }
        TexEnv* shared = global ? global->GetTexEnv(name) : nullptr;
        if (shared && IsAcceptable(*shared, dimension))
        {
            result.texEnv = shared;
            result.found = kPropertyFoundGlobal;
            return result;
        }
    }
    // Still returns an environment, so callers need no null check; `found` is what tells them that
    // nothing was bound.
    result.texEnv = &GetDefaultTexEnv(dimension);
    result.found = name.IsValid() ? kPropertyNotFound : kPropertyUnnamed;
    return result;
}

bool FindTextureBinding(const PropertySheet* local, const ShaderPassContext& context, FastPropertyName name,
                        int dimension, TextureBinding& out, ShaderPropertyFound* found)
{
    // `out` is filled even when the result is false, from the default environment of the
    // dimension.
    FoundTexEnv texEnv = FindTexEnvForProperty(local, context, name, dimension);
    if (found)
        *found = texEnv.found;
    if (texEnv.builtin)
    {
        out.texture = texEnv.builtin->texture;
        // A built-in slot is bound without a mip bias; the reset keeps a value already in `out`
        // from carrying over.
        out.mipBias = 0.0f;
        out.SetDimension(texEnv.builtin->dimension);
    }
    else
        texEnv.texEnv->PrepareBinding(out);
    return texEnv.found != kPropertyNotFound && texEnv.found != kPropertyUnnamed;
}

int GetTexturePropertyDimension(const PropertySheet* local, const ShaderPassContext& context, FastPropertyName name)
{
    if (name.IsBuiltinTexture())
    {
        BuiltinShaderParamValues* builtins = BuiltinValues();
        return builtins ? builtins->texEnvs[name.BuiltinIndex()].dimension : -1;
    }
    // The entry alone decides here, with or without a texture: an unbound local entry reports its
    // dimension and hides the global one, where FindTexEnvForProperty would pass over it.
    if (const TexEnv* own = local ? local->GetTexEnv(name) : nullptr)
        return own->GetDimension();
    if (const TexEnv* shared = context.properties ? context.properties->GetTexEnv(name) : nullptr)
        return shared->GetDimension();
    return -1;
}

namespace
{
int BuiltinVectorIndex(const char* name)
{
    int index = -1;
    return FindBuiltinVector(name, index) ? index : -1;
}

void SetBuiltinVector(BuiltinShaderParamValues& builtins, const char* name, const Vector4f& value)
{
    const int index = BuiltinVectorIndex(name);
    // A name that is not a built-in vector is ignored, as a negative index must not reach the
    // value block.
    if (index >= 0)
        builtins.SetVector(index, value);
}
}

void SetupGlobalShaderProperties(float timeOverride)
{
    BuiltinShaderParamValues* builtins = BuiltinValues();
    if (!builtins)
        return;
    TimeManager* time = GetTimeManagerPtr();
    // A negative override means use the frame time, and without a time manager that is 0.
    const float t = timeOverride >= 0.0f ? timeOverride : (time ? float(time->GetCurTime()) : 0.0f);
    // The lower limit keeps the reciprocals below finite: a delta of 0 becomes 0.005, giving 200.
    // The upper one turns a long stall into 0.2, giving 5.
    const float dt = std::clamp(time ? time->GetDeltaTime() : 0.0f, 0.005f, 0.2f);
    const float sdt = std::clamp(time ? time->GetSmoothDeltaTime() : 0.0f, 0.005f, 0.2f);
    const float kPi = 3.1415927f;

    // At t = 10 this is (0.5, 10, 20, 30).
    SetBuiltinVector(*builtins, "_Time", Vector4f(t / 20.0f, t, 2.0f * t, 3.0f * t));
    SetBuiltinVector(*builtins, "_SinTime",
                     Vector4f(std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t)));
    SetBuiltinVector(*builtins, "_CosTime",
                     Vector4f(std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t)));
    // Each component is wrapped into 0 up to pi for non-negative times, so it stays small however
    // long the program runs. At t = 4 the first is 4 - 3.1415927, about 0.858.
    SetBuiltinVector(
        *builtins, "_PiTime",
        Vector4f(std::fmod(t, kPi), std::fmod(2.0f * t, kPi), std::fmod(3.0f * t, kPi), std::fmod(4.0f * t, kPi)));
    SetBuiltinVector(*builtins, "kavri_DeltaTime", Vector4f(dt, 1.0f / dt, sdt, 1.0f / sdt));

    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    auto toActive = [linear](float gammaValue) { return linear ? GammaToLinearSpace(gammaValue) : gammaValue; };
    // The first three components follow the active colour space, while the fourth keeps the plain
    // 0.5. The doubling constant below does the same with 2.
    const float grey = toActive(0.5f);
    SetBuiltinVector(*builtins, "kavri_ColorSpaceGrey", Vector4f(grey, grey, grey, 0.5f));
    const float twice = toActive(2.0f);
    SetBuiltinVector(*builtins, "kavri_ColorSpaceDouble", Vector4f(twice, twice, twice, 2.0f));
    // Starts from a linear reflectance of 0.04, so it is first encoded to gamma and toActive then
    // decodes it again in linear space. The fourth component is what remains of 1: about 0.96 in
    // linear space.
    const float spec = toActive(LinearToGammaSpace(0.04f));
    SetBuiltinVector(*builtins, "kavri_ColorSpaceDielectricSpec", Vector4f(spec, spec, spec, 1.0f - spec));
    // The fourth component differs too, 1 in linear and 0 otherwise, so a shader can tell the two
    // cases apart by it.
    if (linear)
        SetBuiltinVector(
            *builtins, "kavri_ColorSpaceLuminance",
            Vector4f(GammaToLinearSpace(0.22f), GammaToLinearSpace(0.707f), GammaToLinearSpace(0.071f), 1.0f));
    else
        SetBuiltinVector(*builtins, "kavri_ColorSpaceLuminance", Vector4f(0.22f, 0.707f, 0.071f, 0.0f));
    const float consts[4] = {0.7853982f, 0.15915494f, 8.0f, 0.7978845f};
    Vector4f light;
    for (int i = 0; i < 4; ++i)
        light[i] = linear ? consts[i] : GammaToLinearSpace(consts[i]);
    SetBuiltinVector(*builtins, "kavri_LightGammaCorrectionConsts", light);
}
}
