// Part of the graphics binding file (included by KavriEngineGraphics.cpp, never compiled alone):
// KavriEngine.Graphics (meshes queued for the frame's cameras, meshes drawn at once with the pass
// Material.SetPass set up, the back buffer as target, random-write targets, vertex lights) and
// KavriEngine.RenderSettings (the current scene's render settings, the custom reflection among them).

namespace
{
// --- Graphics ---
// The managed argument records of the two queuing forms, as laid out in Graphics.cs.
struct DrawMeshTRArguments
{
    int layer;
    int subMeshIndex;
    Quaternionf rotation;
    Vector3f position;
    int castShadows;
    int receiveShadows;
    int probeAnchorInstanceID;
};
static_assert(sizeof(DrawMeshTRArguments) == 48, "the managed record is 48 bytes");

struct DrawMeshMatrixArguments
{
    int layer;
    int subMeshIndex;
    Matrix4x4f matrix;
    int castShadows;
    int receiveShadows;
};
static_assert(sizeof(DrawMeshMatrixArguments) == 80, "the managed record is 80 bytes");

// Adds a one-frame renderer to the camera's list (every camera's without one); a block with its
// native side gives the renderer its own copy of the values.
MeshIntermediateRenderer* QueueMeshForFrame(const Matrix4x4f& matrix, int layer, int subMeshIndex, int castShadows,
                                            int receiveShadows, MonoObject* properties, MonoObject* material,
                                            MonoObject* mesh, MonoObject* camera)
{
    MeshIntermediateRenderer* renderer = AddMeshIntermediateRendererUsingMeshBounds(
        matrix, ScriptingObjectArgument<Mesh>(mesh), PPtr<Kavri::Material>(GetInstanceIDFromScriptingWrapper(material)),
        layer, ShadowCastingMode(castShadows), receiveShadows != 0, subMeshIndex,
        ScriptingObjectArgument<Camera>(camera));
    const ScriptingPropertyBlock* native =
        properties != nullptr ? static_cast<const ScriptingPropertyBlock*>(GetWrappedNativeValue(properties)) : nullptr;
    if (renderer != nullptr && native != nullptr)
        renderer->SetPropertyBlock(native->block);
    return renderer;
}

void Graphics_CUSTOM_Internal_DrawMeshTR(const DrawMeshTRArguments& arguments, MonoObject* properties,
                                         MonoObject* material, MonoObject* mesh, MonoObject* camera)
{
    Matrix4x4f matrix;
    matrix.SetTR(arguments.position, arguments.rotation);
    MeshIntermediateRenderer* renderer =
        QueueMeshForFrame(matrix, arguments.layer, arguments.subMeshIndex, arguments.castShadows,
                          arguments.receiveShadows, properties, material, mesh, camera);
    // A probe anchor takes the nearest probe alone.
    if (renderer != nullptr && arguments.probeAnchorInstanceID != 0)
    {
        renderer->SetReflectionProbeUsage(kReflectionProbesSimple);
        renderer->SetProbeAnchor(PPtr<Transform>(arguments.probeAnchorInstanceID));
    }
}

// The managed record of Graphics.DrawTexture, as laid out in Graphics.cs (its texture and
// material travel beside it).
struct DrawTextureArguments
{
    Rectf screenRect;
    Rectf sourceRect;
    int leftBorder, rightBorder, topBorder, bottomBorder;
    ColorRGBA32 color;
};
static_assert(sizeof(DrawTextureArguments) == 52, "the managed record is 52 bytes");

void Graphics_CUSTOM_DrawTexture(const DrawTextureArguments& arguments, MonoObject* texture, MonoObject* material)
{
    GUITextureBorders borders;
    borders.left = arguments.leftBorder;
    borders.right = arguments.rightBorder;
    borders.top = arguments.topBorder;
    borders.bottom = arguments.bottomBorder;
    DrawGUITexture(arguments.screenRect, ScriptingObjectArgument<Texture>(texture), arguments.sourceRect, borders,
                   arguments.color, ScriptingObjectArgument<Kavri::Material>(material));
}

void Graphics_CUSTOM_Internal_DrawMeshMatrix(const DrawMeshMatrixArguments& arguments, MonoObject* properties,
                                             MonoObject* material, MonoObject* mesh, MonoObject* camera)
{
    QueueMeshForFrame(arguments.matrix, arguments.layer, arguments.subMeshIndex, arguments.castShadows,
                      arguments.receiveShadows, properties, material, mesh, camera);
}

// Draws with the current pass: without one the error is logged (before the mesh is looked at)
// and nothing is drawn. The device's world matrix is as before afterwards; without a device
// (before the graphics start-up) nothing is drawn.
void DrawMeshWithCurrentPass(MonoObject* meshObject, const Matrix4x4f& matrix, int subMesh)
{
    const CurrentMaterialPass& pass = GetCurrentMaterialPass();
    if (static_cast<Shader*>(pass.shader) == nullptr)
    {
        ErrorString("DrawMesh requires material.SetPass before!");
        return;
    }
    Mesh& mesh = ScriptingSelf<Mesh>(meshObject);
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f previous = device.GetWorldMatrix();
    device.SetWorldMatrix(matrix);
    if (subMesh >= 0)
        DrawMeshSubMesh(device, pass.channels, mesh, subMesh, nullptr);
    else
        for (size_t index = 0; index < mesh.GetSubMeshCount(); ++index)
            DrawMeshSubMesh(device, pass.channels, mesh, int(index), nullptr);
    device.SetWorldMatrix(previous);
}

void Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow1(MonoObject* mesh, const Vector3f& position,
                                                         const Quaternionf& rotation)
{
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    DrawMeshWithCurrentPass(mesh, matrix, -1);
}

void Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow2(MonoObject* mesh, const Matrix4x4f& matrix, int subMesh)
{
    DrawMeshWithCurrentPass(mesh, matrix, subMesh);
}

// The device calls below do nothing without a device (before the graphics start-up); the active
// buffers then read as the back buffer without a surface.
void Graphics_CUSTOM_Internal_SetNullRT()
{
    if (IsGfxDevice())
        RenderTexture::SetActive(nullptr, 0, -1, 0);
}

// The managed render buffer: the render texture's instance ID (0: the back buffer) and the surface.
struct ManagedRenderBuffer
{
    int renderTextureInstanceID;
    void* surface;
};

void ActiveBufferToManaged(ManagedRenderBuffer& out, RenderSurfaceHandle surface)
{
    const RenderTexture* active = IsGfxDevice() ? GetGfxDevice().GetActiveRenderTexture() : nullptr;
    out.renderTextureInstanceID = active != nullptr ? active->GetInstanceID() : 0;
    out.surface = surface.object;
}

void Graphics_CUSTOM_GetActiveColorBuffer(ManagedRenderBuffer& out)
{
    ActiveBufferToManaged(out, IsGfxDevice() ? GetGfxDevice().GetActiveRenderColorSurface(0) : RenderSurfaceHandle());
}
void Graphics_CUSTOM_GetActiveDepthBuffer(ManagedRenderBuffer& out)
{
    ActiveBufferToManaged(out, IsGfxDevice() ? GetGfxDevice().GetActiveRenderDepthSurface() : RenderSurfaceHandle());
}

void Graphics_CUSTOM_ClearRandomWriteTargets()
{
    if (IsGfxDevice())
        GetGfxDevice().ClearRandomWriteTargets();
}

void Graphics_CUSTOM_Internal_SetRandomWriteTargetRT(int index, MonoObject* texture)
{
    const RenderTexture* native = ScriptingObjectArgument<RenderTexture>(texture);
    if (IsGfxDevice())
        GetGfxDevice().SetRandomWriteTargetTexture(index, native != nullptr ? native->GetTextureID() : TextureID());
}

void Graphics_CUSTOM_Internal_SetRandomWriteTargetBuffer(int index, MonoObject* buffer)
{
    const ComputeBuffer* native =
        buffer != nullptr ? static_cast<ComputeBuffer*>(GetWrappedNativeValue(buffer)) : nullptr;
    if (native == nullptr)
        Scripting::RaiseNullException("GetRef");
    if (IsGfxDevice())
        GetGfxDevice().SetRandomWriteTargetBuffer(index, native->GetBufferID());
}

// Null and destroyed lights stay null entries, which the light set-up skips.
void Graphics_CUSTOM_SetupVertexLights(MonoArray* lights)
{
    const size_t count = mono_array_length_safe_wrapper(lights);
    dynamic_array<Light*> natives(kMemTempAlloc);
    natives.reserve(count);
    for (size_t index = 0; index < count; ++index)
        natives.push_back(ScriptingObjectArgument<Light>(*scripting_array_ref_ptr(lights, index)));
    const RenderSettings* settings = GetRenderSettingsPtr();
    if (IsGfxDevice())
        SetupVertexLightsFromList(natives.data(), int(natives.size()),
                                  settings != nullptr ? settings->GetFFAmbientDeviceColor() : ColorRGBAf(0, 0, 0, 0));
}

// --- RenderSettings ---
// The scene's render settings; a scene always has them once loaded, so a missing one raises the
// null-reference exception rather than answering made-up values.
RenderSettings& CurrentRenderSettings()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    if (settings == nullptr)
        Scripting::RaiseNullException("No scene is loaded: the render settings do not exist yet.");
    return *settings;
}

bool RenderSettings_Get_Custom_PropFog() { return CurrentRenderSettings().GetUseFog(); }
void RenderSettings_Set_Custom_PropFog(bool value) { CurrentRenderSettings().SetUseFog(value); }
int RenderSettings_Get_Custom_PropFogMode() { return CurrentRenderSettings().GetFogMode(); }
void RenderSettings_Set_Custom_PropFogMode(int value) { CurrentRenderSettings().SetFogMode(value); }
void RenderSettings_CUSTOM_INTERNAL_get_fogColor(ColorRGBAf& value) { value = CurrentRenderSettings().GetFogColor(); }
void RenderSettings_CUSTOM_INTERNAL_set_fogColor(const ColorRGBAf& value)
{
    CurrentRenderSettings().SetFogColor(value);
}
float RenderSettings_Get_Custom_PropFogDensity() { return CurrentRenderSettings().GetFogDensity(); }
void RenderSettings_Set_Custom_PropFogDensity(float value) { CurrentRenderSettings().SetFogDensity(value); }
float RenderSettings_Get_Custom_PropFogStartDistance() { return CurrentRenderSettings().GetLinearFogStart(); }
void RenderSettings_Set_Custom_PropFogStartDistance(float value) { CurrentRenderSettings().SetLinearFogStart(value); }
float RenderSettings_Get_Custom_PropFogEndDistance() { return CurrentRenderSettings().GetLinearFogEnd(); }
void RenderSettings_Set_Custom_PropFogEndDistance(float value) { CurrentRenderSettings().SetLinearFogEnd(value); }
int RenderSettings_Get_Custom_PropAmbientMode() { return CurrentRenderSettings().GetAmbientMode(); }
void RenderSettings_Set_Custom_PropAmbientMode(int value) { CurrentRenderSettings().SetAmbientMode(value); }
void RenderSettings_CUSTOM_INTERNAL_get_ambientSkyColor(ColorRGBAf& value)
{
    value = CurrentRenderSettings().GetAmbientSkyColor();
}
void RenderSettings_CUSTOM_INTERNAL_set_ambientSkyColor(const ColorRGBAf& value)
{
    CurrentRenderSettings().SetAmbientSkyColor(value);
}
void RenderSettings_CUSTOM_INTERNAL_get_ambientEquatorColor(ColorRGBAf& value)
{
    value = CurrentRenderSettings().GetAmbientEquatorColor();
}
void RenderSettings_CUSTOM_INTERNAL_set_ambientEquatorColor(const ColorRGBAf& value)
{
    CurrentRenderSettings().SetAmbientEquatorColor(value);
}
void RenderSettings_CUSTOM_INTERNAL_get_ambientGroundColor(ColorRGBAf& value)
{
    value = CurrentRenderSettings().GetAmbientGroundColor();
}
void RenderSettings_CUSTOM_INTERNAL_set_ambientGroundColor(const ColorRGBAf& value)
{
    CurrentRenderSettings().SetAmbientGroundColor(value);
}
float RenderSettings_Get_Custom_PropAmbientIntensity() { return CurrentRenderSettings().GetAmbientIntensity(); }
void RenderSettings_Set_Custom_PropAmbientIntensity(float value) { CurrentRenderSettings().SetAmbientIntensity(value); }
// The final probe: what ambient light comes from in every mode, at the ambient intensity.
void RenderSettings_CUSTOM_INTERNAL_get_ambientProbe(SphericalHarmonicsL2& value)
{
    value = CurrentRenderSettings().GetFinalAmbientProbe();
}
// The probe serves as both the ambient probe and the skybox-reflection probe.
void RenderSettings_CUSTOM_INTERNAL_set_ambientProbe(const SphericalHarmonicsL2& value)
{
    CurrentRenderSettings().SetAmbientProbe(value, value);
}
float RenderSettings_Get_Custom_PropReflectionIntensity() { return CurrentRenderSettings().GetReflectionIntensity(); }
void RenderSettings_Set_Custom_PropReflectionIntensity(float value)
{
    CurrentRenderSettings().SetReflectionIntensity(value);
}
int RenderSettings_Get_Custom_PropReflectionBounces() { return CurrentRenderSettings().GetReflectionBounces(); }
void RenderSettings_Set_Custom_PropReflectionBounces(int value) { CurrentRenderSettings().SetReflectionBounces(value); }
float RenderSettings_Get_Custom_PropHaloStrength() { return CurrentRenderSettings().GetHaloStrength(); }
void RenderSettings_Set_Custom_PropHaloStrength(float value) { CurrentRenderSettings().SetHaloStrength(value); }
float RenderSettings_Get_Custom_PropFlareStrength() { return CurrentRenderSettings().GetFlareStrength(); }
void RenderSettings_Set_Custom_PropFlareStrength(float value) { CurrentRenderSettings().SetFlareStrength(value); }
float RenderSettings_Get_Custom_PropFlareFadeSpeed() { return CurrentRenderSettings().GetFlareFadeSpeed(); }
void RenderSettings_Set_Custom_PropFlareFadeSpeed(float value) { CurrentRenderSettings().SetFlareFadeSpeed(value); }
MonoObject* RenderSettings_Get_Custom_PropSkybox()
{
    return Scripting::ScriptingWrapperFor(CurrentRenderSettings().GetSkyboxMaterial());
}
void RenderSettings_Set_Custom_PropSkybox(MonoObject* material)
{
    CurrentRenderSettings().SetSkyboxMaterial(ScriptingObjectArgument<Kavri::Material>(material));
}
int RenderSettings_Get_Custom_PropDefaultReflectionMode() { return CurrentRenderSettings().GetDefaultReflectionMode(); }
void RenderSettings_Set_Custom_PropDefaultReflectionMode(int value)
{
    CurrentRenderSettings().SetDefaultReflectionMode(value);
}
MonoObject* RenderSettings_Get_Custom_PropCustomReflection()
{
    return Scripting::ScriptingWrapperFor(CurrentRenderSettings().GetCustomReflection());
}
void RenderSettings_Set_Custom_PropCustomReflection(MonoObject* cubemap)
{
    CurrentRenderSettings().SetCustomReflection(ScriptingObjectArgument<Cubemap>(cubemap));
}
int RenderSettings_Get_Custom_PropDefaultReflectionResolution()
{
    return CurrentRenderSettings().GetDefaultReflectionResolution();
}
void RenderSettings_Set_Custom_PropDefaultReflectionResolution(int value)
{
    CurrentRenderSettings().SetDefaultReflectionResolution(value);
}

// Back to the defaults, then awoken again as when loaded.
void RenderSettings_CUSTOM_Reset()
{
    RenderSettings& settings = CurrentRenderSettings();
    settings.Reset();
    settings.AwakeFromLoad(AwakeFromLoadMode(0));
}

MonoObject* RenderSettings_CUSTOM_GetRenderSettings() { return Scripting::ScriptingWrapperFor(GetRenderSettingsPtr()); }
} // namespace
