// The GI debug view's drawing after each camera: the current renderer's world bounds as a wire
// box, the panel of its system's debug texture in the top-left corner of the window, and its
// realtime lightmap coordinates as a wireframe over the panel (GIDebugVisualisation.h).
#include <cmath>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Modules/ITerrainManager.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Foundation/Threads/TimeSinceStartup.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/GIDebugVisualisation.h"
#include "Runtime/GI/GIMetaPass.h"
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/CameraUtil.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Rendering/Drawing/BuiltinValues.h"
#include "Runtime/Rendering/Drawing/MaterialPass.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
constexpr int kGIDebugHideFlags = 61;
const ColorRGBAf kGIDebugColor(125 / 255.0f, 176 / 255.0f, 250 / 255.0f, 95 / 255.0f);
const ColorRGBAf kGIDebugPanelFrameColor(1, 1, 1, 1);

// A debug material, made on first use from the shader of that name (the first of the names
// found) and kept for the run; null while none is found.
Kavri::Material* DebugMaterial(int& materialID, std::initializer_list<const char*> shaderNames)
{
    // Keeping the instance ID instead of a pointer means a material that no longer resolves is
    // made again, rather than reached through a dangling pointer.
    if (Object* existing = materialID != 0 ? Object::IDToPointer(materialID) : nullptr)
        return static_cast<Kavri::Material*>(existing);
    // The names are tried in order. If none is found, materialID is left as it was, so the next
    // call searches again.
    for (const char* name : shaderNames)
        if (Shader* shader = FindShaderByName(name))
        {
            Kavri::Material* material = Kavri::Material::CreateMaterial(*shader, kGIDebugHideFlags);
            materialID = material->GetInstanceID();
            return material;
        }
    return nullptr;
}

int s_TextureMaterialID = 0, s_ColorMaterialID = 0, s_CoordinatesMaterialID = 0;

Kavri::Material* TextureMaterial() { return DebugMaterial(s_TextureMaterialID, {"Hidden/GIDebug/TextureUV"}); }
// The built-in unlit colour shader goes by the engine's own name where "Unlit/Color" is missing.
Kavri::Material* ColorMaterial() { return DebugMaterial(s_ColorMaterialID, {"Unlit/Color", "Kavri/Unlit Color"}); }
Kavri::Material* CoordinatesMaterial()
{
    return DebugMaterial(s_CoordinatesMaterialID, {"Hidden/GIDebug/UV1sAsPositions"});
}

// Both built-in vectors get the same value, so the placement is the same whichever of the two a
// shader reads.
void SetLightmapVectors(GfxDevice& device, const Vector4f& scaleOffset)
{
    static const BuiltinName kLightmapST("kavri_LightmapST"), kDynamicLightmapST("kavri_DynamicLightmapST");
    SetBuiltinVector(device, kLightmapST, scaleOffset);
    SetBuiltinVector(device, kDynamicLightmapST, scaleOffset);
}

// Null when the material has no runtime shader. Callers set the material's properties and the
// lightmap vectors before this call, and draw with the returned channels after it.
const ChannelAssigns* SetPassZero(Kavri::Material& material)
{
    const RuntimeShader* shader = GetMaterialRuntimeShader(material);
    return shader != nullptr ? SetPassWithShader(material, 0, *shader, GetDefaultPassContext(), shader->activeSubShader)
                             : nullptr;
}

// Positions and texture coordinates both run from 0 to 1. Under DrawPanel's projection the quad
// fills the current viewport, so a caller places it by setting the viewport first.
void DrawUnitQuad(GfxDevice& device, const ChannelAssigns* channels)
{
    device.ImmediateBegin(kPrimitiveQuads, channels);
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners)
    {
        device.ImmediateTexCoordAll(c[0], c[1], 0);
        device.ImmediateVertex(c[0], c[1], 0);
    }
    device.ImmediateEnd();
}

void DrawBox(GfxDevice& device, const AABB& bounds)
{
    // The bounds are already in world space, so the box is drawn with an identity world matrix,
    // and the previous matrix is put back at the end even when there is no material.
    const Matrix4x4f world = device.GetWorldMatrix();
    device.SetWorldMatrix(Matrix4x4f::identity);
    Kavri::Material* material = ColorMaterial();
    if (material != nullptr)
    {
        material->SetColor(Tintral::FastPropertyName("_Color"), kGIDebugColor);
        const ChannelAssigns* channels = SetPassZero(*material);
        // Each side moves out by a hundredth of the extent on its axis: an extent of 50 shifts
        // both sides by 0.5. An axis with no extent does not grow.
        const Vector3f grow = bounds.GetExtent() * 0.01f;
        const Vector3f lo = bounds.GetMin() - grow, hi = bounds.GetMax() + grow;
        // Draws one horizontal rectangle at height y. The fifth corner repeats the first, so the
        // last pass, i = 3, closes the loop by reading corners[4].
        const auto face = [&](float y) {
            device.ImmediateBegin(kPrimitiveLines, channels);
            const float corners[5][2] = {{lo.x, lo.z}, {hi.x, lo.z}, {hi.x, hi.z}, {lo.x, hi.z}, {lo.x, lo.z}};
            for (int i = 0; i < 4; ++i)
            {
                device.ImmediateVertex(corners[i][0], y, corners[i][1]);
                device.ImmediateVertex(corners[i + 1][0], y, corners[i + 1][1]);
            }
            device.ImmediateEnd();
        };
        face(lo.y);
        face(hi.y);
        // Four vertical edges join the two rectangles, which completes the box's twelve edges.
        const float columns[4][2] = {{lo.x, lo.z}, {hi.x, lo.z}, {hi.x, hi.z}, {lo.x, hi.z}};
        for (const auto& column : columns)
        {
            device.ImmediateBegin(kPrimitiveLines, channels);
            device.ImmediateVertex(column[0], lo.y, column[1]);
            device.ImmediateVertex(column[0], hi.y, column[1]);
            device.ImmediateEnd();
        }
    }
    device.SetWorldMatrix(world);
}

// The renderer's realtime lightmap coordinates over the panel, as lines.
void DrawRendererCoordinates(GfxDevice& device, int instanceID, BaseRenderer& renderer)
{
    Kavri::Material* material = CoordinatesMaterial();
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (material == nullptr || settings == nullptr)
        return;
    // A renderer without a record (kept across a scene change) shows its coordinates unplaced.
    const GIRendererInformation* record = settings->GetSceneMapping().FindRenderer(instanceID);
    const Vector4f scaleOffset = record != nullptr ? GetRealtimeLightmapST(&renderer, *record) : Vector4f(1, 1, 0, 0);
    material->SetColor(Tintral::FastPropertyName("_Color"), kGIDebugColor);
    material->SetFloat(Tintral::FastPropertyName("_StaticUV1"), 0.0f);
    SetLightmapVectors(device, scaleOffset);
    // The pass is checked before wireframe is switched on, so the early return cannot leave the
    // device in wireframe mode.
    const ChannelAssigns* channels = SetPassZero(*material);
    if (channels == nullptr)
        return;
    device.SetWireframe(true);
    // The renderer's own materials are not used: the one debug pass set above serves all the
    // slots, and the slot only picks which subset of the geometry is drawn.
    for (int slot = 0; slot < renderer.GetMaterialCount(); ++slot)
        renderer.Render(renderer.GetSubsetIndex(slot), *channels);
    device.SetWireframe(false);
}

// A terrain's realtime lightmap coordinates over the panel: the terrain manager's GI mesh, placed
// by the terrain's record in its system (or, without one, by the terrain's own realtime lightmap
// scale-offset).
void DrawTerrainCoordinates(GfxDevice& device, Object& terrain)
{
    Kavri::Material* material = CoordinatesMaterial();
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    ITerrainManager* terrains = GetITerrainManager();
    Mesh* mesh = terrains != nullptr ? terrains->GetTerrainGIMesh(terrain) : nullptr;
    // A null mesh also covers a missing terrain manager, so terrains can be used without a test of
    // its own below.
    if (material == nullptr || settings == nullptr || mesh == nullptr)
        return;
    // Three sources in rising priority: no scaling or offset, then what the terrain manager
    // supplies, then the scene mapping's record. The order matters because the later one
    // overwrites the earlier.
    Vector4f scaleOffset(1, 1, 0, 0);
    terrains->GetTerrainRealtimeLightmapST(terrain, scaleOffset);
    if (const GIRendererInformation* record = settings->GetSceneMapping().FindRenderer(terrain.GetInstanceID()))
        scaleOffset = record->dynamicLightmapSTInSystem;
    material->SetColor(Tintral::FastPropertyName("_Color"), kGIDebugColor);
    material->SetFloat(Tintral::FastPropertyName("_StaticUV1"), 0.0f);
    SetLightmapVectors(device, scaleOffset);
    const ChannelAssigns* channels = SetPassZero(*material);
    if (channels == nullptr)
        return;
    device.SetWireframe(true);
    DrawMeshSubMesh(device, *channels, *mesh, 0, nullptr);
    device.SetWireframe(false);
}

void DrawPanel(GfxDevice& device, Object& object, Texture2D& texture, int textureType)
{
    // The viewport, the three matrices and the sRGB write flag are saved here and restored at the
    // end. There must be no return in between, or whatever is drawn next would inherit the panel's
    // state.
    RectInt viewport;
    device.GetViewport(viewport);
    const Matrix4x4f world = device.GetWorldMatrix(), view = device.GetViewMatrix(),
                     projection = device.GetProjectionMatrix();
    const bool sRGBWrite = device.GetSRGBWrite();
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    // In linear colour space the shader's output has to be encoded to sRGB when it is written; in
    // gamma space it is written as it is.
    device.SetSRGBWrite(linear);

    const Rectf& window = GetRenderManager().GetWindowRect();
    const int windowX = int(window.x), windowWidth = int(window.width), windowHeight = int(window.height);
    // Aspect here is height over width, the reverse of the common convention. The minimum of 1
    // avoids dividing by a zero width.
    const float scale = 1.0f, aspect = float(texture.GetDataHeight()) / float(std::max(1, texture.GetDataWidth()));
    const int gap = 5; // margin and border
    // The height is first derived from the full window width, then capped by the window height,
    // and the width follows from it. In an 800 x 600 window, a 256 x 128 texture gives int(790 x
    // 0.5) = 395 high and 790 wide; a square one starts at 790, is capped to 590 and ends 590
    // wide.
    int panelHeight = int(float(int((float(windowWidth - 2 * gap) + 0.5f) * scale)) * aspect);
    panelHeight = std::min(panelHeight, int((float(windowHeight - 2 * gap) + 0.5f) * scale));
    // A texture with zero height has aspect 0, so the division is skipped and the panel has no
    // width.
    const int panelWidth = aspect > 0.0f ? int(float(panelHeight) / aspect) : 0;
    RectInt textureRect(windowX + 5, 5, panelWidth, panelHeight);
    // One pixel larger than the texture's rectangle on each side. It is drawn first and the
    // texture covers its middle, which leaves a one-pixel border.
    RectInt frameRect(windowX + 4, 4, panelWidth + 2, panelHeight + 2);
    const int screenHeight = device.GetCurrentTargetHeight();

    Matrix4x4f ortho;
    // Maps 0 to 1 on both axes onto the whole viewport. The quads use this range, and so do
    // lightmap coordinates, which is why they can be drawn as positions over the texture.
    ortho.SetOrtho(0, 1, 1, 0, -1, 1);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);

    Kavri::Material* frame = ColorMaterial();
    Kavri::Material* panel = TextureMaterial();
    // Both materials are needed: without either, the frame, texture and coordinates are all
    // skipped, but the saved state is still restored below.
    if (frame != nullptr && panel != nullptr)
    {
        frame->SetColor(Tintral::FastPropertyName("_Color"), kGIDebugPanelFrameColor);
        const ChannelAssigns* frameChannels = SetPassZero(*frame);
        FlipViewportRectIfNeeded(device, frameRect, screenHeight);
        device.SetViewport(frameRect);
        DrawUnitQuad(device, frameChannels);

        // Only types 2 and 3 get a positive decode value, and only they ask for conversion, when
        // the active colour space is not linear. Type 3 outside linear space gives 5 and 1, type 3
        // in linear space 5 and 0, and type 1 gives -1 and 0 in both.
        const float decode = textureType == 3 ? 5.0f : textureType == 2 ? 97.0f : -1.0f;
        const float toLinear = (textureType == 3 || textureType == 2) && !linear ? 1.0f : 0.0f;
        panel->SetTexture(Tintral::FastPropertyName("_MainTex"), &texture);
        panel->SetFloat(Tintral::FastPropertyName("_StaticUV1"), 0.0f);
        panel->SetColor(Tintral::FastPropertyName("_Decode_HDR"), ColorRGBAf(decode, 1.0f, 0, 0));
        panel->SetFloat(Tintral::FastPropertyName("_ConvertToLinearSpace"), toLinear);
        // Scale 1 and offset 0 show the whole texture, replacing the placement that an earlier
        // coordinates draw left in these vectors.
        SetLightmapVectors(device, Vector4f(1, 1, 0, 0));
        const ChannelAssigns* panelChannels = SetPassZero(*panel);
        FlipViewportRectIfNeeded(device, textureRect, screenHeight);
        device.SetViewport(textureRect);
        DrawUnitQuad(device, panelChannels);

        // This relies on the texture's viewport and the 0 to 1 projection still being set, so that
        // the lines fall on the texels they refer to. It has to stay after the texture quad, which
        // would otherwise cover the lines, and before the restore.
        if (auto* renderer = dynamic_cast<BaseRenderer*>(&object);
            renderer != nullptr && object.IsDerivedFrom(ClassID(MeshRenderer)))
            DrawRendererCoordinates(device, object.GetInstanceID(), *renderer);
        if (object.GetClassID() == kGITerrainClassID)
            DrawTerrainCoordinates(device, object);
    }

    device.SetSRGBWrite(sRGBWrite);
    device.SetViewport(viewport);
    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);
}
} // namespace

void GIDebugVisualisation::DrawInstance(Object* object, Texture2D* texture, int textureType)
{
    // Without a graphics device there is nothing to draw with, and GetGfxDevice must not be
    // reached.
    if (object == nullptr || texture == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // A mesh renderer's world bounds, or the bounds the terrain manager gives a terrain.
    AABB bounds;
    ITerrainManager* terrains = GetITerrainManager();
    // Any object that is neither a mesh renderer nor a terrain with GI bounds leaves here, so
    // bounds is filled before it is used.
    if (object->GetClassID() == ClassID(MeshRenderer) && dynamic_cast<BaseRenderer*>(object) != nullptr)
        dynamic_cast<BaseRenderer*>(object)->GetWorldAABB(bounds);
    else if (object->GetClassID() != kGITerrainClassID || terrains == nullptr ||
             !terrains->GetTerrainGIBounds(*object, bounds))
        return;
    // The box comes out in the scene because the camera's view and projection are still set;
    // DrawPanel swaps in its own and puts them back.
    DrawBox(device, bounds);
    DrawPanel(device, *object, *texture, textureType);
}

void GIDebugVisualisation::Render()
{
    if (!Kavri::IsWorldPlaying || !HasEnlightenRuntimeManager())
        return;
    // The timer runs first, so a step that falls due shows in this same draw. Render runs once per
    // enabled camera, but the step depends on elapsed time, so extra cameras do not speed up the
    // cycling.
    UpdateCycle(GetTimeSinceStartup());
    // The selected object may have been destroyed since it was chosen, so it is looked up by ID
    // each time. When it is gone, no preview texture is made.
    Object* object = m_CurrentInstance != 0 ? PPtrToObject(m_CurrentInstance) : nullptr;
    if (object == nullptr)
        return;
    Texture2D* texture = UpdatePreviewTexture();
    // The preview texture is kept between frames, so its own filter mode is saved and put back
    // after the draw.
    const int filterMode = texture != nullptr ? texture->GetFilterMode() : 0;
    if (texture != nullptr)
        texture->SetFilterMode(m_PreviewFilterMode);
    DrawInstance(object, texture, m_TextureType);
    if (texture != nullptr)
        texture->SetFilterMode(filterMode);
}

void RenderGIDebugVisualisationAfterCamera(Object* cameraObject)
{
    // The cast gives null for a null object or one that is not a camera, and both are ignored.
    const Camera* camera = dynamic_cast<Camera*>(cameraObject);
    if (camera != nullptr && camera->GetEnabled() && HasGIDebugVisualisation())
        GetGIDebugVisualisation()->Render();
}
