#pragma once
// Lens flares: the flare asset (Flare, class 121: a texture cut into images by a layout and the
// elements placed along the line from the source through the screen centre), the lens-flare
// component (LensFlare, class 123: a flare source registered with the flare manager) and the
// flare layer (FlareLayer, class 124: a camera with one draws flares).
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/SerializationTransfer/Transfer/BitField.h"

class Texture;

struct FlareElement
{
    uint32_t m_ImageIndex = 0;
    float m_Position = 0.0f; // 0 at the source, 1 at the screen centre
    float m_Size = 0.5f;
    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 0);
    bool m_UseLightColor = true;
    bool m_Rotate = false;
    bool m_Zoom = true;
    bool m_Fade = true;

    static const char* GetTypeString() { return "FlareElement"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

class Flare : public NamedObject
{
    REGISTER_CLASS(Flare, NamedObject)
    DECLARE_OBJECT_SERIALIZE(Flare)

public:
    Flare(MemLabelId label, ObjectCreationMode mode);
    ~Flare() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    PPtr<Texture> GetTexture() const { return m_FlareTexture; }
    void SetTexture(PPtr<Texture> texture) { m_FlareTexture = texture; }
    int GetTextureLayout() const { return m_TextureLayout; }
    void SetTextureLayout(int layout) { m_TextureLayout = layout; }
    const dynamic_array<FlareElement>& GetElements() const { return m_Elements; }
    dynamic_array<FlareElement>& GetElements() { return m_Elements; }
    bool GetUseFog() const { return m_UseFog; }
    void SetUseFog(bool useFog) { m_UseFog = useFog; }
    // Half a texel of the texture, (-1, -1) until first drawn.
    const Vector2f& GetHalfTexelSize() const { return m_HalfTexelSize; }

private:
    PPtr<Texture> m_FlareTexture;
    int32_t m_TextureLayout;
    dynamic_array<FlareElement> m_Elements;
    bool m_UseFog;
    Vector2f m_HalfTexelSize;
};

class LensFlare : public Behaviour
{
    REGISTER_CLASS(LensFlare, Behaviour)
    DECLARE_OBJECT_SERIALIZE(LensFlare)

public:
    LensFlare(MemLabelId label, ObjectCreationMode mode);
    ~LensFlare() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    static void InitializeClass();
    static void CleanupClass() {}

    PPtr<Flare> GetFlare() const { return m_Flare; }
    void SetFlare(PPtr<Flare> flare);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    float GetBrightness() const { return m_Brightness; }
    void SetBrightness(float brightness);
    float GetFadeSpeed() const { return m_FadeSpeed; }
    void SetFadeSpeed(float fadeSpeed);
    uint32_t GetIgnoreLayers() const { return m_IgnoreLayers.m_Bits; }
    bool GetDirectional() const { return m_Directional; }
    void SetDirectional(bool directional) { m_Directional = directional; }
    // The flare manager's record, -1 when not registered.
    int GetHandle() const { return m_Handle; }

    // Hands position, flare, colour and the rest to the manager's record when registered.
    void UpdateRecord();

private:
    PPtr<Flare> m_Flare;
    ColorRGBAf m_Color;
    float m_Brightness;
    float m_FadeSpeed;
    BitField m_IgnoreLayers;
    bool m_Directional;
    int m_Handle;
};

class FlareLayer : public Behaviour
{
    REGISTER_CLASS(FlareLayer, Behaviour)
    DECLARE_OBJECT_SERIALIZE(FlareLayer)

public:
    FlareLayer(MemLabelId label, ObjectCreationMode mode);
    ~FlareLayer() override;
    void AddToManager() override;
    void RemoveFromManager() override;
};

// Fills the class-table rows of the flare and halo classes (121 to 125, 127); part of
// RegisterRenderingCoreClasses.
void RegisterFlareAndHaloClasses();
