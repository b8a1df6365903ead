/*
 * Sorts the lights that touch an object into a main light, pixel lights, vertex lights and
 * spherical harmonics, and turns such a selection into device and shader state. SetupObjectLights
 * writes a ForwardLightsBlock into a shared byte buffer with the light pointers behind it, pixel
 * lights first, and ComputeLightFades then softens the step between the groups.
 * SetupForwardBaseLights reads a block back for the base pass, while SetupForwardAddLight applies
 * a single light. Growing the buffer can move it, so a block must be fetched again after an
 * append. The pointers refer to entries of ActiveLights, which must outlive their use.
 */
#include "Runtime/Lighting/ForwardLightSetup.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Foundation/Math/SphericalHarmonics.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/RendererLightingSetup.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Camera/CameraUtil.h"
#include "Runtime/Rendering/Lights/PerObjectLights.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// An importance gap of this size or more between the two neighbours of a light leaves its fade at
// 1.
const float kImportantBias = 1000.0f;

// The reference points into the buffer's storage and holds only until the next resize. The offset
// must be an aligned one, as AlignForwardLightsOffset gives.
ForwardLightsBlock& BlockAt(dynamic_array<uint8_t>& buffer, size_t offset)
{
    return *reinterpret_cast<ForwardLightsBlock*>(buffer.data() + offset);
}

// Stores the pointer itself, not the light, at the end of the buffer, so it extends the list of
// the block that was started last.
void AppendPointer(dynamic_array<uint8_t>& buffer, const ActiveLight* light)
{
    const size_t at = buffer.size();
    buffer.resize_uninitialized(at + sizeof(light));
    std::memcpy(buffer.data() + at, &light, sizeof(light));
}

const ActiveLight** LightsOf(dynamic_array<uint8_t>& buffer, size_t offset)
{
    return reinterpret_cast<const ActiveLight**>(buffer.data() + offset + sizeof(ForwardLightsBlock));
}

// With the scene's light-probe flags of the settings.
bool NodeUsesLightProbes(const VisibleNode& node, const ForwardLightSettings& settings)
{
    return node.renderer != nullptr &&
           RendererUsesLightProbes(*node.renderer, settings.probesTetrahedralized, settings.probesPresent);
}

// The direction towards a directional light: its transform's (0, 0, -1).
Vector3f DirectionTowardsLight(const ActiveLight& light)
{
    const Matrix4x4f& worldToLight = light.worldToLight;
    // The rows of the rotation part are the light's axes; (0, 0, -1) in light space is minus the
    // third one.
    return Vector3f(-worldToLight.Get(2, 0), -worldToLight.Get(2, 1), -worldToLight.Get(2, 2));
}

// Sets the fades of the last pixel light and the last vertex light from where their importance
// lies between that of their neighbours in the list, so a light dims as it comes close to losing
// its place to the next one. The block must be the last thing in the buffer, because its pointer
// list may grow here. A lastPixel of -1 means that no light qualified for a pixel fade.
void ComputeLightFades(int lastPixel, const PerObjectLight* lights, int n, const ActiveLights& activeLights,
                       bool lightmapped, dynamic_array<uint8_t>& buffer, size_t offset, const VisibleNode& node)
{
    ForwardLightsBlock* block = &BlockAt(buffer, offset);
    // Taken before the pointer list can grow, since repeating a pixel light there adds no entry to
    // lights.
    int d = block->pixelLightCount + block->vertexLightCount - 1;
    block->lastPixelLightFade = 1.0f;
    float s = 0.0f;
    if (lastPixel > 0 && lastPixel < n - 1)
    {
        s = lights[lastPixel - 1].importance - lights[lastPixel + 1].importance;
        if (s < kImportantBias)
        {
            // With importances 10, 6 and 2, s is 8 and the fade is about 4 / 8 = 0.5. The added
            // 0.001 keeps the division defined when all three are equal, which gives 0.
            const float h = std::clamp((lights[lastPixel].importance - lights[lastPixel + 1].importance) / (s + 0.001f),
                                       0.0f, 1.0f);
            block->lastPixelLightFade = h;
            // Lightmapped objects get no vertex or harmonics share, in line with
            // SetupObjectLights, which drops their non-pixel lights.
            if (!lightmapped)
            {
                const ActiveLight& light = activeLights.lights[size_t(lights[lastPixel].lightIndex)];
                // A directional light has no position to put in a vertex slot, so its remaining
                // share 1 - h goes into the harmonics.
                if (light.type == kLightDirectional)
                    AddLightToSH(light, node, block->sh, 1.0f - h);
                else
                {
                    // The last pixel light also becomes the first vertex light.
                    AppendPointer(buffer, nullptr);
                    // The append may have moved the storage, so the old block pointer must not be
                    // used any more.
                    block = &BlockAt(buffer, offset);
                    const ActiveLight** pointers = LightsOf(buffer, offset);
                    const int pixels = block->pixelLightCount;
                    // Copying from the back keeps a pointer from being overwritten before it is
                    // moved: P0 P1 V0 V1 becomes P0 P1 P1 V0 V1.
                    for (int v = block->vertexLightCount; v > 0; --v)
                        pointers[pixels + v] = pointers[pixels + v - 1];
                    pointers[pixels] = pointers[pixels - 1];
                    ++block->vertexLightCount;
                    // The base pass has four vertex slots, so the fifth and last pointer is cut
                    // off again, and d steps back to match the light that is now last.
                    if (block->vertexLightCount == 5)
                    {
                        block->vertexLightCount = 4;
                        buffer.resize_uninitialized(buffer.size() - sizeof(void*));
                        block = &BlockAt(buffer, offset);
                        --d;
                    }
                }
            }
        }
    }
    if (block->vertexLightCount > 0)
    {
        block->lastVertexLightFade = 1.0f;
        if (d > 0 && d < n - 1)
        {
            s = lights[d - 1].importance - lights[d + 1].importance;
            if (s < kImportantBias)
                block->lastVertexLightFade =
                    std::clamp((lights[d].importance - lights[d + 1].importance) / (s + 0.001f), 0.0f, 1.0f);
        }
    }
}

Tintral::FastPropertyName LightPropertyName(const char* name) { return Tintral::FastPropertyName(name); }

void SetBuiltinVector(GfxDevice& device, const char* name, const Vector4f& value)
{
    const Tintral::FastPropertyName property = LightPropertyName(name);
    // A name that is not a built-in vector is skipped silently.
    if (property.IsBuiltinVector())
        device.GetBuiltinParamValues().SetVector(property.BuiltinIndex(), value);
}

void SetMainLightState(const ActiveLight& active, float factor, Tintral::ShaderPassContext& context, bool directional)
{
    GfxDevice& device = GetGfxDevice();
    const Vector3f direction = DirectionTowardsLight(active);
    // The w component tells the two cases apart: 0 goes with a direction towards the light, 1 with
    // a world position.
    SetBuiltinVector(device, "_WorldSpaceLightPos0",
                     directional ? Vector4f(direction.x, direction.y, direction.z, 0.0f)
                                 : Vector4f(active.position.x, active.position.y, active.position.z, 1.0f));
    Light& light = *active.light;
    Matrix4x4f lightMatrix;
    light.GetLightMatrix(light.GetWorldToLocalMatrix(), lightMatrix);
    const Tintral::FastPropertyName matrixName = LightPropertyName("_LightMatrix0");
    if (matrixName.IsBuiltinMatrix())
        device.GetBuiltinParamValues().SetMatrix(matrixName.BuiltinIndex(), lightMatrix);
    SetLightKeywordBit(context, light.GetKeyword());
    light.SetLightColorAndTexture(factor, context);
}
} // namespace

void SetLightKeywordBit(Tintral::ShaderPassContext& context, int keyword)
{
    // The light keywords take the lowest bits of word 0. They are all cleared first so that an
    // earlier light's keyword does not stay on beside the new one; a keyword out of range leaves
    // none set.
    for (int k = 0; k < kLightKeywordCount; ++k)
        context.keywords.words[0] &= ~(1u << k);
    if (keyword >= 0 && keyword < kLightKeywordCount)
        context.keywords.Enable(keyword);
}

ColorRGBAf ComputeLightColorAtObject(const Vector3f& localExtents, const Vector3f& center, const ActiveLight& light,
                                     float scale)
{
    const ColorRGBAf& color = light.light->GetFinalColor();
    if (light.type == kLightDirectional)
        return color;
    const float d2 = SqrMagnitude(center - light.position);
    // The object's size sets a lower bound for the distance. With extents (3, 4, 0) and scale 1,
    // s2 is 25: a light 2 units from the centre (d2 = 4) is still attenuated as at 25, and a range
    // of 4 then scales the result by 16 / 25 = 0.64.
    const float s2 = SqrMagnitude(localExtents * scale);
    float t = LightAttenuationAt(light.range, std::max(d2, s2));
    const float range2 = light.range * light.range;
    if (s2 > range2)
        t *= range2 / s2;
    return color * t;
}

void AddLightToSH(const ActiveLight& light, const VisibleNode& node, float* sh, float weight)
{
    const Vector3f center = node.transform.worldAABB.GetCenter();
    Vector3f direction;
    if (light.type == kLightDirectional)
        direction = DirectionTowardsLight(light);
    else
    {
        direction = light.position - center;
        const float length = Magnitude(direction);
        // A light at the object's centre has no direction; the zero vector avoids dividing by a
        // length near 0.
        direction = length > 1e-5f ? direction / length : Vector3f(0, 0, 0);
    }
    const ColorRGBAf color =
        ComputeLightColorAtObject(node.transform.localAABB.GetExtent(), center, light, 1.0f) * weight;
    SphericalHarmonicsL2 harmonics;
    // The sum so far is loaded, added to and stored back, so calls for several lights accumulate.
    // sh must have room for all the floats of a SphericalHarmonicsL2.
    std::memcpy(harmonics.sh, sh, sizeof(harmonics.sh));
    harmonics.AddDirectionalLight(direction, color);
    std::memcpy(sh, harmonics.sh, sizeof(harmonics.sh));
}

// Walks lights in the given order, so earlier entries are first to get the main and pixel places;
// the fades expect falling importance. The order of the steps matters: block header, pixel
// pointers, vertex pointers, counts, fades, and the probe last.
void SetupObjectLights(dynamic_array<uint8_t>& buffer, const PerObjectLight* lights, int count,
                       const ActiveLights& activeLights, const VisibleNode& node, const ForwardLightSettings& settings)
{
    // The & 31 keeps the shift within 32 bits. A node without a renderer counts as layer 0.
    const uint32_t layerMask = 1u << (node.renderer != nullptr ? (node.renderer->GetLayer() & 31) : 0);
    const bool usesProbes = NodeUsesLightProbes(node, settings);
    const bool skipMixedMain = usesProbes && (settings.flags & kForwardLightsMixedMainOnProbes) == 0;
    const bool vertexLit = (settings.flags & kForwardLightsVertexLit) != 0;

    // Lights of the off-screen groups only soften the edges of the screen; objects that got one
    // use the others.
    dynamic_array<PerObjectLight> onScreen(kMemTempAlloc);
    if (!vertexLit && node.receivedOffscreenLights)
    {
        for (int i = 0; i < count; ++i)
            if (!activeLights.lights[size_t(lights[i].lightIndex)].offScreen)
                onScreen.push_back(lights[i]);
        // From here on lights points into onScreen, which is why that array is declared outside
        // the if. Later indices such as lastPixel refer to this shorter list.
        lights = onScreen.data();
        count = int(onScreen.size());
    }

    const size_t offset = AlignForwardLightsOffset(buffer.size());
    buffer.resize_uninitialized(offset + sizeof(ForwardLightsBlock));
    {
        // The resize leaves the new bytes undefined, so the fields are set by hand; sh is filled
        // on each path further down.
        ForwardLightsBlock& block = BlockAt(buffer, offset);
        block.mainLight = nullptr;
        block.pixelLightCount = 0;
        block.vertexLightCount = 0;
        block.lastPixelLightFade = 1.0f;
        block.lastVertexLightFade = 1.0f;
    }

    if (vertexLit)
    {
        // Vertex-lit objects get no main light and no fades. With 12 lights and a device limit of
        // 8, the first 8 are listed as vertex lights, more than the four of the base pass.
        const int n = std::min(count, std::min(int(GetGraphicsCaps().maxLights), 8));
        std::memset(BlockAt(buffer, offset).sh, 0, sizeof(float) * 27);
        BlockAt(buffer, offset).vertexLightCount = n;
        for (int i = 0; i < n; ++i)
            AppendPointer(buffer, &activeLights.lights[size_t(lights[i].lightIndex)]);
        return;
    }

    // When hasMainLight is set, entry 0 is the main light for the whole view. It serves this
    // object only if its mask holds the object's layer and it has no cookie.
    const ActiveLight* cullMain = activeLights.hasMainLight ? &activeLights.lights[0] : nullptr;
    const ActiveLight* mainLight = nullptr;
    if (cullMain != nullptr && (cullMain->cullingMask & layerMask) != 0 && !cullMain->hasCookie &&
        !(skipMixedMain && cullMain->bakeState == kLightBakeMixed))
        mainLight = cullMain;
    BlockAt(buffer, offset).mainLight = mainLight;
    // A probe-lit object starts from zero because the probe's lighting is added at the end;
    // starting from the ambient values would count both.
    if (usesProbes)
        std::memset(BlockAt(buffer, offset).sh, 0, sizeof(float) * 27);
    else
        std::memcpy(BlockAt(buffer, offset).sh, settings.ambientSH, sizeof(float) * 27);

    const bool lightmapped = (settings.flags & kForwardLightsLightmapped) != 0;
    const bool noAdditive = (settings.flags & kForwardLightsNoAdditivePass) != 0;
    // Pixel lights first, vertex lights after: collect the vertex lights apart and append them.
    const ActiveLight* vertexLights[4];
    int vertexCount = 0;
    int lastPixel = -1;
    for (int i = 0; i < count; ++i)
    {
        const ActiveLight& light = activeLights.lights[size_t(lights[i].lightIndex)];
        const bool skipAsMain = lightmapped && light.bakeState == kLightBakeRealtime;
        if (mainLight != nullptr)
        {
            if (&light == cullMain && !skipAsMain)
                continue;
        }
        else if (light.type == kLightDirectional && light.renderMode != kLightRenderModeNotImportant &&
                 !light.hasCookie && !skipAsMain)
        {
            // The view's main light was not usable here, so the first fitting directional light
            // takes the role and stays out of the pixel and vertex lists.
            mainLight = &light;
            BlockAt(buffer, offset).mainLight = mainLight;
            continue;
        }
        ForwardLightsBlock& block = BlockAt(buffer, offset);
        // Important lights become pixel lights even past the limit, others only while the count is
        // below it. With a limit of 2, one important light followed by two ordinary ones gives two
        // pixel lights and one left over.
        const bool pixel =
            (light.renderMode == kLightRenderModeImportant ||
             (light.renderMode != kLightRenderModeNotImportant && block.pixelLightCount < settings.pixelLightLimit)) &&
            !noAdditive;
        if (pixel)
        {
            AppendPointer(buffer, &light);
            ForwardLightsBlock& grown = BlockAt(buffer, offset);
            ++grown.pixelLightCount;
            // Only an ordinary light that takes the last place can fade; in the example above
            // lastPixel becomes 1. If an important light fills that place, lastPixel stays as it
            // was.
            if (grown.pixelLightCount == settings.pixelLightLimit && light.renderMode != kLightRenderModeImportant)
                lastPixel = i;
        }
        else if (!lightmapped)
        {
            // Directional lights, and any light after the fourth vertex light, are folded into the
            // harmonics instead of being lost.
            if (light.type == kLightDirectional || vertexCount >= 4)
                AddLightToSH(light, node, block.sh, 1.0f);
            else
                vertexLights[vertexCount++] = &light;
        }
    }
    for (int v = 0; v < vertexCount; ++v)
        AppendPointer(buffer, vertexLights[v]);
    BlockAt(buffer, offset).vertexLightCount = vertexCount;

    // Has to come after the vertex pointers and their count are in place, since it reads both and
    // may change them.
    ComputeLightFades(lastPixel, lights, count, activeLights, lightmapped, buffer, offset, node);

    // A probe-lit object takes the probes' lighting at its centre in place of the ambient light.
    SphericalHarmonicsL2 probe;
    // usesProbes is false for a node without a renderer, so testing it first protects the
    // dereference. The probe is added on top of the lights the loop folded in.
    if (usesProbes && GetRendererLightProbeSH(*node.renderer, node.transform.worldAABB.GetCenter(), probe))
    {
        float* sh = BlockAt(buffer, offset).sh;
        for (int k = 0; k < SphericalHarmonicsL2::kFloatCount; ++k)
            sh[k] += probe.sh[k];
    }
}

// Expects a block with at most four vertex lights, not the longer list of the vertex-lit path.
void SetupForwardBaseLights(const ForwardLightsBlock& block, Tintral::ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    static const int kVertexLightKeyword = CreateShaderKeyword("VERTEXLIGHT_ON");
    const ActiveLight* const* pointers = block.GetLights() + block.pixelLightCount;
    if (block.vertexLightCount > 0)
    {
        // Slots without a light are still written, with a black colour, so no colour from an
        // earlier object stays on the device.
        Vector4f x(0, 0, 0, 0), y(0, 0, 0, 0), z(0, 0, 0, 0), atten(1, 1, 1, 1);
        for (int i = 0; i < 4; ++i)
        {
            ColorRGBAf color(0, 0, 0, 0);
            if (i < block.vertexLightCount)
            {
                const ActiveLight& light = *pointers[i];
                float weight = 1.0f;
                // A faded pixel light hands the rest of its strength to slot 0: a fade of 0.75
                // leaves a weight of 0.25 here. This test comes first, so it also decides for a
                // block with a single vertex light.
                if (i == 0 && block.lastPixelLightFade != 1.0f)
                    weight = 1.0f - block.lastPixelLightFade;
                else if (i == block.vertexLightCount - 1)
                    weight = block.lastVertexLightFade;
                color = light.light->GetFinalColor() * weight;
                x[i] = light.position.x;
                y[i] = light.position.y;
                z[i] = light.position.z;
                // A range of 10 gives 0.25, so the squared distance times this value comes to 25
                // at the edge of the range, whatever the range is.
                atten[i] = 25.0f / (light.range * light.range);
            }
            static const char* const kColorNames[4] = {"kavri_LightColor0", "kavri_LightColor1", "kavri_LightColor2",
                                                       "kavri_LightColor3"};
            SetBuiltinVector(device, kColorNames[i], Vector4f(color.r, color.g, color.b, color.a));
        }
        if (context.properties != nullptr)
        {
            static const Tintral::FastPropertyName kPosX("kavri_4LightPosX0"), kPosY("kavri_4LightPosY0"),
                kPosZ("kavri_4LightPosZ0"), kAtten("kavri_4LightAtten0");
            context.properties->SetVector(kPosX, x);
            context.properties->SetVector(kPosY, y);
            context.properties->SetVector(kPosZ, z);
            context.properties->SetVector(kAtten, atten);
        }
        context.keywords.Enable(kVertexLightKeyword);
    }
    else
        context.keywords.words[kVertexLightKeyword >> 5] &= ~(1u << (kVertexLightKeyword & 31));

    if (block.mainLight == nullptr)
    {
        // Only the colour is reset; the light's position, matrix and keyword keep their previous
        // values.
        SetBuiltinVector(device, "_LightColor0", Vector4f(0, 0, 0, 0));
        return;
    }
    SetMainLightState(*block.mainLight, 1.0f, context, true);
}

void SetupForwardAddLight(const ActiveLight& light, float fade, Tintral::ShaderPassContext& context)
{
    SetMainLightState(light, fade, context, light.type == kLightDirectional);
}

void SetScissorFromLightRect(const Rectf& rect, const Rectf& viewport, bool alreadyRelative, GfxDevice& device,
                             int screenHeight)
{
    Rectf pixels(rect.x * viewport.width, rect.y * viewport.height, rect.width * viewport.width,
                 rect.height * viewport.height);
    // A rectangle (0.25, 0.5, 0.5, 0.25) in a viewport at (100, 50) of 800 x 600 gives (200, 300,
    // 400, 150), and adding the origin moves it to (300, 350). With alreadyRelative the origin is
    // left out.
    if (!alreadyRelative)
    {
        pixels.x += viewport.x;
        pixels.y += viewport.y;
    }
    RectInt rounded = RoundRectToInt(pixels);
    FlipViewportRectIfNeeded(device, rounded, screenHeight);
    device.SetScissorRect(rounded);
}

void WriteVertexLitLights(dynamic_array<uint8_t>& buffer, const PerObjectLight* lights, int count,
                          const ActiveLights& activeLights)
{
    const int n = std::min(count, std::min(int(GetGraphicsCaps().maxLights), 8));
    const size_t at = AlignForwardLightsOffset(buffer.size());
    // The count takes a whole pointer-sized slot, its unused bytes set to zero, so the pointers
    // that follow stay aligned.
    buffer.resize_uninitialized(at + sizeof(void*));
    const int32_t n32 = n;
    std::memset(buffer.data() + at, 0, sizeof(void*));
    std::memcpy(buffer.data() + at, &n32, sizeof(n32));
    for (int i = 0; i < n; ++i)
        AppendPointer(buffer, &activeLights.lights[size_t(lights[i].lightIndex)]);
}

void SetLightShaderParameters(int count, const ActiveLight* const* lights)
{
    const int n = std::min(count, int(GetGraphicsCaps().maxLights));
    // Entries must not be null here. Light i goes to device slot i, and the number of slots used
    // is then passed to DisableLights.
    for (int i = 0; i < n; ++i)
        lights[i]->light->SetupVertexLight(i, lights[i]->fade);
    GetGfxDevice().DisableLights(n);
}

void SetupVertexLightsFromList(Light* const* lights, int count, const ColorRGBAf& ambient)
{
    GfxDevice& device = GetGfxDevice();
    const float ambientValues[4] = {ambient.r, ambient.g, ambient.b, ambient.a};
    device.SetAmbient(ambientValues);
    int sent = 0;
    // sent counts only real lights, so slots stay without gaps: A, null, B fill slots 0 and 1, and
    // DisableLights gets 2.
    for (int i = 0; i < count; ++i)
        if (lights[i] != nullptr)
            lights[i]->SetupVertexLight(sent++, 1.0f);
    device.DisableLights(sent);
}
