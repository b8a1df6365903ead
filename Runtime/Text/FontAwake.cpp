// A font after loading or an in-place change: legacy grid fonts are converted to pixel units,
// the character tables rebuilt and a dynamic font's faces and atlas made ready.
#include <memory>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Textures/Texture.h"

namespace
{
// A grid font stored its cell sizes in grid units, with minus the grid width as pixel scale; it
// converts with its texture's width (as one without a texture, pixel scale 1, when that is missing).
void ConvertLegacyGridFont(Font& font)
{
    int textureWidth = 0;
    if (!font.m_Texture.IsNull())
    {
        const Texture* texture = PPtr<Texture>(font.m_Texture.GetInstanceID());
        textureWidth = texture != nullptr ? texture->GetDataWidth() : 0;
    }
    const float scale = textureWidth > 0 ? -font.m_PixelScale / static_cast<float>(textureWidth) : 1.0f;
    font.m_PixelScale = scale;
    for (CharacterInfo& info : font.m_CharacterRects)
    {
        info.vert = Rectf(0.0f, 0.0f, 1.0f / scale, -1.0f / scale);
        info.width /= scale;
    }
    font.m_LineSpacing /= scale;
}
}

void Font::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_PixelScale < 0.0f)
        ConvertLegacyGridFont(*this);
    CacheRects();
    if (IsDynamic())
    {
        if (m_FontNames.empty())
        {
            ErrorString("Font does not contain font names!");
            m_FontNames.push_back("Arial");
        }
        if (m_Atlas == nullptr)
            m_Atlas = std::make_unique<FontAtlasImage>();
        SetupDynamicFont();
        ResetCachedTexture();
    }
    // A font changed in place: every text laid out with it is laid out again.
    if ((mode & kDidLoadFromDisk) == 0)
    {
        TextMeshGenerator::DestroyAll();
        RebuildAllTextMeshes();
    }
}
