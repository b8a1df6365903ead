/*
 * Creates the GUI's clip texture and the three materials used with it, each kept in a
 * function-local static. The material getters first call InitGUIClipTexture, which returns early
 * once the texture exists, so only the creating call fills the texels and publishes the texture.
 * It is published through the default pass context's sheet and is not set on the materials
 * themselves.
 */
#include "Runtime/Rendering/Drawing/GUIMaterials.h"

#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Rendering/Drawing/HiddenMaterial.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
const int kClipTextureSize = 16;
const int kTextureFormatAlpha8 = 1;
const int kHideAndDontSave = 61;
} // namespace

Texture2D* InitGUIClipTexture()
{
    static PPtr<Texture2D> s_ClipTexture;
    if (Texture2D* existing = s_ClipTexture)
        return existing;
    Texture2D* texture = dynamic_pptr_cast<Texture2D>(Object::Produce(ClassID(Texture2D)));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->SetName("KavriGUIClip");
    texture->SetHideFlags(kHideAndDontSave);
    texture->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    if (!texture->InitTexture(kClipTextureSize, kClipTextureSize, kTextureFormatAlpha8, 0, 1))
        return nullptr;
    ImageReference image;
    if (texture->GetWriteImageReference(&image, 0, 0))
    {
        for (int y = 0; y < kClipTextureSize; ++y)
        {
            uint8_t* row = image.GetRowPtr(y);
            // Alpha8 takes one byte per texel. Texels 1 to 14 on both axes get 255, so (1, 1) is
            // opaque while (0, 5) and (15, 7) get 0.
            for (int x = 0; x < kClipTextureSize; ++x)
                row[x] = uint8_t(GUIClipTextureAlpha(x, y));
        }
    }
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    texture->UpdateImageData();
    // Stored only once the set-up has succeeded: after an earlier failure the cache is still empty
    // and the next call starts over.
    s_ClipTexture = texture;
    if (Tintral::PropertySheet* sheet = GetDefaultPassContext().properties)
        sheet->SetTextureWithScaleOffset(Tintral::FastPropertyName("_GUIClipTexture"), texture, 1.0f, 1.0f, 0.0f, 0.0f);
    return texture;
}

Kavri::Material* GetGUIClipMaterial()
{
    static PPtr<Kavri::Material> s_Material;
    // Called for its side effect of making and publishing the texture; the returned pointer is not
    // needed here.
    InitGUIClipTexture();
    return GetHiddenMaterial("Hidden/Internal-GUITextureClip", s_Material);
}

Kavri::Material* GetGUIClipTextMaterial()
{
    static PPtr<Kavri::Material> s_Material;
    InitGUIClipTexture();
    return GetHiddenMaterial("Hidden/Internal-GUITextureClipText", s_Material);
}

Kavri::Material* GetGUIBlitMaterial()
{
    static PPtr<Kavri::Material> s_Material;
    InitGUIClipTexture();
    return GetHiddenMaterial("Hidden/Internal-GUITextureBlit", s_Material);
}
