#include "Runtime/Text/FontTextureObjects.h"
#include <cstring>
#include <vector>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
const char* const kFontShaderName = "Font.shader";

Texture2D* MakeFontTexture(Font& font)
{
    Texture2D* texture = dynamic_pptr_cast<Texture2D>(Object::Produce(ClassID(Texture2D)));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->SetName(font.GetName());
    texture->SetHideFlags(font.GetHideFlags());
    texture->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    font.m_Texture = PPtr<Object>(texture->GetInstanceID());
    font.m_OwnedObjectIDs.push_back(texture->GetInstanceID());
    return texture;
}

// The built-in font shader; null when the player runs without its built-in resources.
Shader* FindFontShader()
{
    const int id = GetBuiltinResourceManager().FindResourceByName(ClassID(Shader), kFontShaderName);
    return id != 0 ? dynamic_pptr_cast<Shader>(PPtr<Object>(id)) : nullptr;
}

Kavri::Material* MakeFontMaterial(Font& font, Texture2D& texture)
{
    Kavri::Material* material = dynamic_pptr_cast<Kavri::Material>(Object::Produce(ClassID(Material)));
    if (material == nullptr)
        return nullptr;
    material->Reset();
    material->SetName(font.GetName());
    material->SetHideFlags(font.GetHideFlags());
    material->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    if (Shader* shader = FindFontShader())
        material->SetShader(shader);
    material->SetTexture(Tintral::FastPropertyName("_MainTex"), &texture);
    font.m_DefaultMaterial = PPtr<Object>(material->GetInstanceID());
    font.m_OwnedObjectIDs.push_back(material->GetInstanceID());
    return material;
}
} // namespace

void ApplyFontTextureUploadFlags(Texture2D& texture)
{
    if (GetGraphicsCaps().keepsTextureImagesForUpload)
        texture.SetIsReadable(true);
    else
        texture.SetIsUnreloadable(true);
}

void DestroyOwnedFontObjects(Font& font)
{
    // Taken first: destroying an object may run code that asks the font again.
    std::vector<int> owned;
    owned.swap(font.m_OwnedObjectIDs);
    // The exit pass may have destroyed them already, or the object model be gone (an ID that
    // no longer resolves is skipped).
    for (int id : owned)
        DestroySingleObject(Object::IDToPointer(id));
}

void UpdateFontTextureObjects(Font& font)
{
    if (!font.IsDynamic() || font.m_Atlas == nullptr || font.m_Atlas->width <= 0 || font.m_Atlas->height <= 0)
        return;
    const FontAtlasImage& atlas = *font.m_Atlas;
    Texture2D* texture = dynamic_pptr_cast<Texture2D>(static_cast<Object*>(font.m_Texture));
    // A texture the device lost (a device reset) takes the whole atlas again: the class cannot
    // reload glyphs that were uploaded straight to the device.
    bool copy =
        font.m_TextureRevision != atlas.revision || (texture != nullptr && IsGfxDevice() && !texture->IsUploaded());
    bool remade = false; // a new or resized texture takes the whole atlas
    if (texture == nullptr)
    {
        texture = MakeFontTexture(font);
        if (texture == nullptr)
            return;
        copy = remade = true;
    }
    if (texture->GetDataWidth() != atlas.width || texture->GetDataHeight() != atlas.height ||
        texture->GetTextureFormat() != kTexFormatAlpha8)
    {
        if (!texture->InitTexture(atlas.width, atlas.height, kTexFormatAlpha8, 0, 1))
            return;
        copy = remade = true;
    }
    // The material takes the texture once it has its size and kind (a 2D texture).
    if (dynamic_pptr_cast<Kavri::Material>(static_cast<Object*>(font.m_DefaultMaterial)) == nullptr)
        MakeFontMaterial(font, *texture);
    if (!copy)
        return;
    ImageReference image;
    if (!texture->GetWriteImageReference(&image, 0, 0))
        return;
    const bool whole = remade || atlas.storedResized || !texture->IsUploaded() || !IsGfxDevice();
    const bool keepsImages = GetGraphicsCaps().keepsTextureImagesForUpload;
    // A reset atlas: the texture's flags follow how its glyphs reach the device.
    if (whole)
        ApplyFontTextureUploadFlags(*texture);
    const int minX = whole ? 0 : atlas.storedDirtyMinX, minY = whole ? 0 : atlas.storedDirtyMinY;
    const int maxX = whole ? atlas.width : atlas.storedDirtyMaxX, maxY = whole ? atlas.height : atlas.storedDirtyMaxY;
    const int width = maxX - minX, height = maxY - minY;
    if (width > 0 && height > 0)
    {
        const bool direct = !whole && !keepsImages;
        std::vector<uint8_t> rows(direct ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0);
        for (int y = minY; y < maxY; ++y)
        {
            const uint8_t* source = &atlas.pixels[static_cast<size_t>(y) * atlas.width + static_cast<size_t>(minX)];
            std::memcpy(image.GetRowPtr(y) + minX, source, size_t(width));
            if (direct)
                std::memcpy(&rows[static_cast<size_t>(y - minY) * static_cast<size_t>(width)], source, size_t(width));
        }
        // A texture on the device already takes only the changed glyphs' rectangle, unless the
        // device uploads from the image (re-applied); a new one takes the whole.
        if (!direct)
            texture->UpdateImageData();
        else
            GetGfxDevice().UploadTextureSubData2D(texture->GetTextureID(), rows.data(), static_cast<int>(rows.size()),
                                                  0, minX, minY, width, height, kTexFormatAlpha8, 0);
    }
    FontAtlasImage& changed = *font.m_Atlas;
    changed.storedResized = false;
    changed.storedDirtyMinX = changed.storedDirtyMinY = changed.storedDirtyMaxX = changed.storedDirtyMaxY = 0;
    font.m_TextureRevision = atlas.revision;
}
