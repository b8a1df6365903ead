/*
 * Moves a material's stored properties between the serialized stream, three maps keyed by property
 * name, and a runtime property sheet. The Transfer functions fill or write the maps, with names
 * travelling as text and textures as instance IDs. AddMissingShaderProperties and
 * AddMissingPropertiesFrom only ever add entries, so a stored value is never replaced by a default
 * or by another material's value. AssignDefinedPropertiesTo goes the other way and is where
 * textures are resolved through the hooks and colours are converted; the maps themselves keep the
 * unconverted values.
 */
#include "Runtime/Shaders/SavedMaterialProperties.h"
#include <set>
#include <string>
#include <type_traits>
#include <vector>
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/SerializationTransfer/Transfer/PPtrTransfer.h"
#include "Runtime/Shaders/TexEnv.h"

using Tintral::FastPropertyName;

template<class TransferFunction> void SavedTexturePointer::Transfer(TransferFunction& transfer)
{
    TransferPPtr(instanceID, transfer);
}
INSTANTIATE_TEMPLATE_TRANSFER(SavedTexturePointer)

template<class TransferFunction>
void SerializeTraits<FastPropertyName>::Transfer(FastPropertyName& data, TransferFunction& transfer)
{
    std::string text;
    // An invalid name is written as empty text. The field itself is transferred in either case, so
    // the stored layout does not depend on the name.
    if (transfer.IsWriting() && data.IsValid())
        text = data.GetName();
    transfer.Transfer(text, "name");
    if (!transfer.IsReading())
        return;
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // A converted stream without the field leaves the name as it was.
        if (!transfer.DidReadLastProperty())
            return;
    }
    // Reached only on reading; a transfer that writes or merely walks the data leaves the key as
    // it was.
    data.Init(text.c_str());
}
INSTANTIATE_TRAITS_TRANSFER(FastPropertyName)

template<class TransferFunction> void KavriTexEnv::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Texture, "m_Texture");
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_Offset, "m_Offset");
}
INSTANTIATE_TEMPLATE_TRANSFER(KavriTexEnv)

template<class TransferFunction> void KavriPropertySheet::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_TexEnvs, "m_TexEnvs");
    transfer.Transfer(m_Floats, "m_Floats");
    transfer.Transfer(m_Colors, "m_Colors");
}

INSTANTIATE_TEMPLATE_TRANSFER(KavriPropertySheet)

Texture* ResolveSavedTexture(int32_t instanceID)
{
    const TextureEnvironmentHooks& hooks = GetTextureEnvironmentHooks();
    if (instanceID == 0 || hooks.resolveTexture == nullptr)
        return nullptr;
    return hooks.resolveTexture(instanceID);
}

int32_t GetSavedTextureInstanceID(const Texture* texture)
{
    const TextureEnvironmentHooks& hooks = GetTextureEnvironmentHooks();
    // Without the hook a live texture also gives 0, so the result alone does not tell that case
    // from a null texture.
    if (texture == nullptr || hooks.getInstanceID == nullptr)
        return 0;
    return hooks.getInstanceID(*texture);
}

bool UsesLinearConversion(const Tintral::PropertySheet& sheet, FastPropertyName name)
{
    return sheet.IsColorProperty(name) && GetActiveColorSpace() == kLinearColorSpace;
}

bool KavriPropertySheet::AddMissingShaderProperties(const Tintral::PropertySheet& defaults)
{
    bool added = false;
    // emplace leaves an existing entry alone and reports in second whether it inserted, so the
    // material's own value wins and added becomes true only for a real insertion.
    for (const auto& [index, value] : defaults.GetFloats())
        added |= m_Floats.emplace(FastPropertyName::FromIndex(index), value).second;

    // The companion vectors of the texture properties are the sheet's, not the material's.
    std::set<const Vector4f*> companions;
    // The set holds addresses, not values. The loop below must therefore walk the sheet's vectors
    // by reference: a copied element would have another address, match nothing, and the companions
    // would be saved as colours.
    for (const auto& [index, entry] : defaults.GetTexEnvs())
    {
        companions.insert(entry.scaleOffset);
        companions.insert(entry.texelSize);
        companions.insert(entry.hdrDecode);
    }
    for (const auto& [index, value] : defaults.GetVectors())
    {
        if (companions.count(&value) == 0)
            added |=
                m_Colors.emplace(FastPropertyName::FromIndex(index), ColorRGBAf(value.x, value.y, value.z, value.w))
                    .second;
    }

    for (const auto& [index, entry] : defaults.GetTexEnvs())
    {
        const FastPropertyName name = FastPropertyName::FromIndex(index);
        // The test has to come before the subscript below, which creates the entry. An existing
        // entry keeps its scale and offset even where the shader's defaults differ.
        if (m_TexEnvs.count(name) != 0)
            continue;
        KavriTexEnv& saved = m_TexEnvs[name];
        saved.m_Scale = Vector2f(entry.texEnv.GetScaleX(), entry.texEnv.GetScaleY());
        saved.m_Offset = Vector2f(entry.texEnv.GetOffsetX(), entry.texEnv.GetOffsetY());
        added = true;
    }
    return added;
}

void KavriPropertySheet::AssignDefinedPropertiesTo(Tintral::PropertySheet& sheet) const
{
    // Setting a float or vector of a name the sheet holds adds no entry; a texture may add its
    // companion vectors, so the texture names are collected first.
    for (const auto& [index, unused] : sheet.GetFloats())
    {
        const FastPropertyName name = FastPropertyName::FromIndex(index);
        // A name the sheet holds but the material does not store keeps the value already in the
        // sheet.
        const FloatMap::const_iterator saved = m_Floats.find(name);
        if (saved != m_Floats.end())
            sheet.SetFloat(name, UsesLinearConversion(sheet, name) ? GammaToLinearSpace(saved->second) : saved->second);
    }
    for (const auto& [index, unused] : sheet.GetVectors())
    {
        const FastPropertyName name = FastPropertyName::FromIndex(index);
        const ColorMap::const_iterator saved = m_Colors.find(name);
        if (saved == m_Colors.end())
            continue;
        // Colours and plain vectors share m_Colors, so the sheet's flag decides. With linear space
        // active a flagged colour is converted, while an unflagged vector such as (0, 0.5, 0, 0)
        // enters unchanged.
        const ColorRGBAf color =
            UsesLinearConversion(sheet, name) ? GammaToLinearSpaceColor(saved->second) : saved->second;
        sheet.SetVector(name, Vector4f(color.r, color.g, color.b, color.a));
    }
    std::vector<FastPropertyName> textures;
    for (const auto& [index, unused] : sheet.GetTexEnvs())
        textures.push_back(FastPropertyName::FromIndex(index));
    for (FastPropertyName name : textures)
    {
        const TexEnvMap::const_iterator saved = m_TexEnvs.find(name);
        if (saved == m_TexEnvs.end())
            continue;
        const KavriTexEnv& texEnv = saved->second;
        // Called even when the ID resolves to null, so the stored scale and offset reach the sheet
        // without a texture.
        sheet.SetTextureWithScaleOffset(name, ResolveSavedTexture(texEnv.m_Texture.instanceID), texEnv.m_Scale.x,
                                        texEnv.m_Scale.y, texEnv.m_Offset.x, texEnv.m_Offset.y);
    }
}

void KavriPropertySheet::AddMissingPropertiesFrom(const KavriPropertySheet& other)
{
    // insert skips names that are present. The three maps are merged independently: a float stored
    // here does not keep out the other sheet's colour of the same name.
    m_TexEnvs.insert(other.m_TexEnvs.begin(), other.m_TexEnvs.end());
    m_Floats.insert(other.m_Floats.begin(), other.m_Floats.end());
    m_Colors.insert(other.m_Colors.begin(), other.m_Colors.end());
}

void KavriPropertySheet::Clear()
{
    m_TexEnvs.clear();
    m_Floats.clear();
    m_Colors.clear();
}
