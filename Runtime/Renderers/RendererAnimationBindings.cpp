/*
 * Lets animation curves drive a renderer's material slots and single material values. Both
 * bindings work in the same stages: GenerateBinding packs a curve's attribute text into one 32-bit
 * number, BindValue turns that number into the bound index, and the getters and setters then work
 * from the bound index alone, without touching the text again. Slot writes replace entries in the
 * renderer's material array, while property writes go to its property block. Property reads ask
 * that block first and the materials after it, so an animated value hides the one stored in the
 * material.
 */
#include "Runtime/Renderers/RendererAnimationBindings.h"
#include <cstdlib>
#include <cstring>
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Modules/IEnlighten.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

namespace
{
const char kMaterialSlotPrefix[] = "m_Materials.Array.data[";
const char kMaterialPropertyPrefix[] = "material.";
// The low 28 bits hold the name, first as a hash and after binding as an index. All of them set
// marks a name that was not found.
const uint32_t kNameBits = 0x0FFFFFFFu;
const uint32_t kColorComponentBit = 0x40000000u;
const uint32_t kFloatBit = 0x80000000u;

// The values equal the top two bits of a bound index, so shifting it right by 30 gives the kind
// directly: bit 30 alone reads as 1, bit 31 alone as 2.
enum PropertyKind
{
    kVectorComponent = 0,
    kColorComponent = 1,
    kWholeFloat = 2
};

// Both letter families map to 0..3, so the result no longer tells a colour from a vector;
// GenerateBinding records that separately. A negative result rejects the letter.
int ComponentOfLetter(char letter)
{
    switch (letter)
    {
        case 'x':
        case 'r': return 0;
        case 'y':
        case 'g': return 1;
        case 'z':
        case 'b': return 2;
        case 'w':
        case 'a': return 3;
        default: return -1;
    }
}

// The cast is unchecked and relies on the curve being bound to a renderer. A null target stays
// null, which the callers test for.
Renderer* RendererOf(const BoundCurve& bound) { return static_cast<Renderer*>(bound.targetObject); }

// The value of the kind from a material that has the property.
bool ReadFromMaterial(Kavri::Material& material, Tintral::FastPropertyName name, uint32_t kind, int component,
                      float& out)
{
    // Reporting absence separately from the value lets the caller go on to the next material
    // instead of taking a zero as the answer.
    if (!material.HasProperty(name))
        return false;
    if (kind == kWholeFloat)
        out = material.GetFloat(name);
    else
        out = material.GetColor(name).GetPtr()[component];
    return true;
}
} // namespace

// --- Material slots ---

void RendererMaterialReferenceBinding::SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const
{
    Renderer* renderer = RendererOf(bound);
    if (renderer != nullptr && int(bound.boundIndex) < renderer->GetMaterialCount())
        renderer->SetMaterial(PPtr<Kavri::Material>(instanceID), int(bound.boundIndex));
}

int32_t RendererMaterialReferenceBinding::GetPPtrValue(const BoundCurve& bound) const
{
    const Renderer* renderer = RendererOf(bound);
    if (renderer == nullptr || int(bound.boundIndex) >= renderer->GetMaterialCount())
        return 0;
    return renderer->GetMaterial(int(bound.boundIndex)).GetInstanceID();
}

// Accepts object-reference curves only, whereas the property binding refuses them, so no curve is
// claimed by both.
bool RendererMaterialReferenceBinding::GenerateBinding(const KavriStr& attribute, bool isPPtrCurve,
                                                       GenericBinding& outBinding) const
{
    if (!isPPtrCurve || attribute.find('[') == KavriStr::npos || attribute.find(']') == KavriStr::npos)
        return false;
    if (attribute.compare(0, sizeof(kMaterialSlotPrefix) - 1, kMaterialSlotPrefix) != 0)
        return false;
    // Parsing stops at the first character that is not a digit, so "m_Materials.Array.data[2]"
    // gives slot 2.
    outBinding.attribute = uint32_t(std::strtoul(attribute.c_str() + attribute.find('[') + 1, nullptr, 10));
    return true;
}

int RendererMaterialReferenceBinding::BindValue(Object&, const GenericBinding& binding, BoundCurve& outBound) const
{
    // The slot number needs no translation and is passed on as it is; the returned class tells
    // what kind of object the curve refers to.
    outBound.boundIndex = binding.attribute;
    return ClassID(Material);
}

// --- Material properties ---

bool RendererMaterialPropertyBinding::GenerateBinding(const KavriStr& attribute, bool isPPtrCurve,
                                                      GenericBinding& outBinding) const
{
    if (isPPtrCurve || attribute.compare(0, sizeof(kMaterialPropertyPrefix) - 1, kMaterialPropertyPrefix) != 0)
        return false;
    const KavriStr rest = attribute.substr(sizeof(kMaterialPropertyPrefix) - 1);
    const size_t dot = rest.find('.');
    if (dot == KavriStr::npos)
    {
        // The hash is cut to 28 bits to leave the top four free for the component and the kind. A
        // whole float leaves its component bits at zero.
        outBinding.attribute = (ComputeCRC32(rest.c_str()) & kNameBits) | kFloatBit;
        return true;
    }
    const KavriStr name = rest.substr(0, dot);
    const KavriStr component = rest.substr(dot + 1);
    // The name ends at the first dot, so anything other than one letter after it, such as "xy" or
    // nothing, is refused.
    if (component.size() != 1)
        return false;
    const int index = ComponentOfLetter(component[0]);
    if (index < 0)
        return false;
    uint32_t value = ComputeCRC32(name.c_str()) & kNameBits;
    if (std::strchr("rgba", component[0]) != nullptr)
        value |= kColorComponentBit;
    // For "material._Color.g" the component is 1 and the colour bit is set, so the top four bits
    // become 0x5 above the hash of "_Color".
    outBinding.attribute = value | (uint32_t(index) << 28);
    return true;
}

// Resolves the hash to an interned name once, at binding time, so that later reads and writes need
// no hash lookup.
int RendererMaterialPropertyBinding::BindValue(Object&, const GenericBinding& binding, BoundCurve& outBound) const
{
    Tintral::FastPropertyName name;
    name.InitFromHash(binding.attribute & kNameBits);
    // Only the low 28 bits change; component and kind carry over. A name with index 37 and top
    // bits 0x5 becomes 0x50000025.
    outBound.boundIndex = (uint32_t(name.index) & kNameBits) | (binding.attribute & ~kNameBits);
    return kAnimationBindingFloat;
}

void RendererMaterialPropertyBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    Renderer* renderer = RendererOf(bound);
    const uint32_t nameIndex = bound.boundIndex & kNameBits;
    const uint32_t kind = bound.boundIndex >> 30;
    // A name that no interned name matched has nothing to write to; kind 3 is not a kind.
    if (renderer == nullptr || nameIndex == kNameBits || kind > kWholeFloat)
        return;
    const Tintral::FastPropertyName name = Tintral::FastPropertyName::FromIndex(int32_t(nameIndex));
    const int component = int((bound.boundIndex >> 28) & 3u);
    MaterialPropertyBlock& block = renderer->GetPropertyBlockRememberToUpdateHash();
    if (kind == kWholeFloat)
        block.ReplacePropertyFloat(name, value);
    else if (kind == kVectorComponent)
        block.ReplacePartialFloatProperty(name, value, 4, component);
    else
        block.ReplacePartialFloatColorProperty(name, value, 4, component);
    // Must follow the write, because the block was fetched on the understanding that its hash is
    // brought up to date afterwards.
    block.ComputeHash();
    // A colour is animated a component at a time, red to alpha; once its blue is written the
    // emission colour is whole enough for realtime GI of a renderer with a realtime lightmap.
    // The name is looked up here rather than kept: interned names start over after a clean-up.
    if (kind == kColorComponent && component == 2 && renderer->GetLightmapIndex(kDynamicLightmap) < 0xFFFE &&
        name == Tintral::FastPropertyName("_EmissionColor"))
    {
        // This call carried only one component, so the full colour is read back from the block
        // before it is handed on.
        ColorRGBAf color;
        if (IEnlighten* gi = GetIEnlighten(); gi != nullptr && block.GetColor(name, color))
            gi->SetEmissive(*renderer, color);
    }
}

// Returns the value in effect for the renderer, or 0 when it has no renderer, no matched name or
// no source holding the property.
float RendererMaterialPropertyBinding::GetFloatValue(const BoundCurve& bound) const
{
    Renderer* renderer = RendererOf(bound);
    const uint32_t nameIndex = bound.boundIndex & kNameBits;
    const uint32_t kind = bound.boundIndex >> 30;
    if (renderer == nullptr || nameIndex == kNameBits || kind > kWholeFloat)
        return 0.0f;
    const Tintral::FastPropertyName name = Tintral::FastPropertyName::FromIndex(int32_t(nameIndex));
    const int component = int((bound.boundIndex >> 28) & 3u);
    // A block without this property is no failure: each lookup that finds nothing falls through to
    // the materials.
    if (const MaterialPropertyBlock* block = renderer->GetCustomProperties())
    {
        if (kind == kWholeFloat)
        {
            if (const float* value = block->FindFloat(name))
                return *value;
        }
        else if (kind == kVectorComponent)
        {
            if (const Vector4f* value = block->FindVector(name))
                return value->GetPtr()[component];
        }
        else
        {
            ColorRGBAf color;
            if (block->GetColor(name, color))
                return color.GetPtr()[component];
        }
    }
    // The first slot whose material has the property decides the value; empty slots are passed
    // over.
    for (int slot = 0; slot < renderer->GetMaterialCount(); ++slot)
    {
        Kavri::Material* material = renderer->GetMaterial(slot);
        float value = 0.0f;
        if (material != nullptr && ReadFromMaterial(*material, name, kind, component, value))
            return value;
    }
    return 0.0f;
}
