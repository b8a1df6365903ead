// The screen's copy pass for devices that present through a blit (ScreenManager.h).
#include "Runtime/ObjectModel/BaseObject/ObjectDefines.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/RenderLoops/ImageFilters.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/Texture.h"

namespace
{
// Hidden, not saved, not editable, never unloaded with unused assets.
const int kBlitObjectHideFlags = 61;

// The screen as a plain texture: no pixels and nothing on the device, only the size that the
// copy shader reads through its main texture's texel size.
class ScreenTexture : public Texture
{
public:
    ScreenTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}

    int GetDimension() const override { return kTexDim2D; }
    bool ExtractImage(ImageReference&, int) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int CountMipmaps() const override { return 1; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    // False when the size is the one held already.
    bool Resize(int width, int height)
    {
        if (width == m_Width && height == m_Height)
            return false;
        m_Width = width;
        m_Height = height;
        SetTexelSize(width > 0 ? 1.0f / float(width) : 0.0f, height > 0 ? 1.0f / float(height) : 0.0f);
        return true;
    }

private:
    int m_Width = 0;
    int m_Height = 0;
};

ScreenTexture* MakeScreenTexture()
{
    Object* object = ObjectProducer<ScreenTexture, false>::Produce(kMemBaseObject, kCreationDefault);
    Object::AllocateAndAssignInstanceID(object);
    auto* texture = static_cast<ScreenTexture*>(object);
    texture->Reset();
    texture->SetName("Screen");
    texture->SetHideFlags(kBlitObjectHideFlags);
    return texture;
}

const Tintral::FastPropertyName& MainTextureName()
{
    static const Tintral::FastPropertyName kMainTex("_MainTex");
    return kMainTex;
}
} // namespace

const ChannelAssigns* ScreenManager::SetupBlitCopyPass()
{
    auto* material = static_cast<Kavri::Material*>(Object::IDToPointer(m_BlitMaterialID));
    auto* texture = static_cast<ScreenTexture*>(Object::IDToPointer(m_BlitTextureID));
    if (material == nullptr || texture == nullptr)
    {
        if (m_BlitShaderMissing)
            return nullptr;
        ReleaseBlitCopyPass(); // whichever of the two is left
        // Logs once that the resource could not be loaded when it is missing.
        Shader* shader = GetBuiltinResourceManager().GetResource<Shader>("Internal-BlitCopy.shader");
        if (shader == nullptr)
        {
            m_BlitShaderMissing = true;
            return nullptr;
        }
        texture = MakeScreenTexture();
        material = Kavri::Material::CreateMaterial(*shader, kBlitObjectHideFlags);
        m_BlitTextureID = texture->GetInstanceID();
        m_BlitMaterialID = material->GetInstanceID();
    }
    // The material keeps the texel size it saw when the texture was bound: bind it again after a
    // change of size.
    if (texture->Resize(GetWidth(), GetHeight()) || material->GetTexture(MainTextureName()) != texture)
        material->SetTexture(MainTextureName(), texture);
    return SetupMaterialPass(*material, 0, GetDefaultPassContext());
}

void ScreenManager::ReleaseBlitCopyPass()
{
    for (int* id : {&m_BlitMaterialID, &m_BlitTextureID})
    {
        if (Object* object = Object::IDToPointer(*id))
            DestroySingleObject(object);
        *id = 0;
    }
    m_BlitShaderMissing = false;
}
