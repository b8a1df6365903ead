// A material's pass set-up, 1,000,000 times, on the device client (without render thread) in
// front of the null device: with the display-list cache (every set-up after the first replays the
// recorded list), without it (the pass applied each time: hashes, property lookups, state objects
// found by key, fixed-function values evaluated), and, as the anchor, the same device calls made
// directly on the client with values worked out beforehand.
//
// The material has 16 properties; its pass reads nine of them (colour, alpha reference, the
// fixed-function material's four colours and shininess, fog colour and density).
//
// Goal: the cached set-up within 1.5 times the direct calls. A replay decodes and performs the
// recorded commands one by one (about a dozen here), so most of its time is that decoding; the
// plays skip the stream's release barriers, and the fog the client keeps is copied from the
// patched values rather than looked up a second time.
//
// On this client (no render thread) a play cost more than the set-up it stands for (Release,
// medians of 5 rounds, a machine at load 15-20: 14.2x the direct calls against 7.7x uncached;
// profile of the play: the worker's decoding 47%, the patches and the client's fog 19%, the
// read cursor 10%, the programs' command 8%). A matching list is therefore kept but not played
// without a render thread, and the cached set-up is the uncached one plus the cache check
// (9.3x, against 8.1x uncached, in the same conditions). The way left to 1.5x: a cached pass as
// a flat list of resolved device calls with the patched values in place, played without the
// decoder.
#include <benchmark/benchmark.h>
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/Shaders/ShaderDeviceServices.h"
#include "Runtime/Shaders/Language/PassApplication.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"

using Kavri::Material;

namespace
{
const char* const kSixteenPropertyShader = R"(Shader "Bench/Sixteen" {
    Properties {
        _Color ("Color", Color) = (1, 0.5, 0.25, 1)
        _Diffuse ("Diffuse", Color) = (0.8, 0.8, 0.8, 1)
        _Ambient ("Ambient", Color) = (0.2, 0.2, 0.2, 1)
        _Specular ("Specular", Color) = (1, 1, 1, 1)
        _Emission ("Emission", Color) = (0, 0, 0, 1)
        _Shininess ("Shininess", Range(0.01, 1)) = 0.7
        _Cutoff ("Cutoff", Range(0, 1)) = 0.5
        _FogTint ("Fog", Color) = (0.5, 0.6, 0.7, 1)
        _FogDensity ("Fog density", Float) = 0.05
        _Unused1 ("U1", Float) = 1
        _Unused2 ("U2", Float) = 2
        _Unused3 ("U3", Vector) = (1, 2, 3, 4)
        _Unused4 ("U4", Color) = (1, 1, 1, 1)
        _Unused5 ("U5", Range(0, 2)) = 1
        _MainTex ("Main", 2D) = "white" {}
        _DetailTex ("Detail", 2D) = "grey" {}
    }
    SubShader {
        Pass {
            Color [_Color]
            AlphaTest Greater [_Cutoff]
            Material { Diffuse [_Diffuse] Ambient [_Ambient] Specular [_Specular] Emission [_Emission]
                       Shininess [_Shininess] }
            Lighting On
            Fog { Mode Exp Color [_FogTint] Density [_FogDensity] }
        }
    }
})";

// The client in front of the null device, with one material of the shader above.
struct SetPassScene
{
    SetPassScene()
    {
        RunStaticInitializers();
        if (Object::ClassIDToRTTI(ClassID(GameObject)) == nullptr)
        {
            RegisterShaderClasses();
            RegisterAllCoreClasses();
            Object::InitializeAllClasses();
        }
        InitializeShaderLayer();
        client.AdoptRealDevice(real, false);
        SetGfxDevice(&client);
        context.properties = &global;
        shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
        shader->Reset();
        shader->SetSourceText(kSixteenPropertyShader);
        material = static_cast<Material*>(Object::Produce(ClassID(Material)));
        material->Reset();
        material->SetShader(shader);
    }
    ~SetPassScene()
    {
        Material::ResetAllMaterialsCachedPasses();
        DestroySingleObject(material);
        DestroySingleObject(shader);
        SetGfxDevice(nullptr);
    }

    NullGfxDevice real;
    GfxDeviceClient client{false, false, 256 * 1024};
    Tintral::PropertySheet global;
    Tintral::ShaderPassContext context;
    Shader* shader = nullptr;
    Material* material = nullptr;
};

void BM_SetPassCached(benchmark::State& state)
{
    SetPassScene scene;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.material->SetPass(0, scene.context, 0, true));
}
BENCHMARK(BM_SetPassCached)->Iterations(1000000);

void BM_SetPassUncached(benchmark::State& state)
{
    SetPassScene scene;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.material->SetPass(0, scene.context, 0, false));
}
BENCHMARK(BM_SetPassUncached)->Iterations(1000000);

// The calls a set-up of the pass makes, with their values worked out once.
void BM_SetPassDeviceCallsDirect(benchmark::State& state)
{
    SetPassScene scene;
    scene.material->SetPass(0, scene.context, 0, false); // makes the state objects
    GfxDevice& device = scene.client;
    GpuProgram* const noPrograms[kShaderStageCount] = {};
    GfxFogParams fog;
    fog.mode = 3;
    fog.color[0] = 0.5f;
    fog.color[1] = 0.6f;
    fog.color[2] = 0.7f;
    fog.color[3] = 1.0f;
    fog.density = 0.05f;
    GfxMaterialParams params;
    const float color[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    const DeviceBlendState* blend = device.CreateBlendState(GfxBlendState());
    const DeviceDepthState* depth = device.CreateDepthState(GfxDepthState());
    const DeviceRasterState* raster = device.CreateRasterState(GfxRasterState());
    const DeviceStencilState* stencil = device.CreateStencilState(GfxStencilState());
    for (auto _ : state)
    {
        device.AddSetPassCall();
        device.SetShadersMainThread(noPrograms, nullptr);
        device.EnableFog(fog);
        device.SetFFLighting(true, false, 0);
        device.SetMaterial(params);
        device.SetColor(color);
        device.SetBlendState(blend, 0.5f);
        device.SetDepthState(depth);
        device.SetRasterState(raster);
        device.SetStencilState(stencil, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetPassDeviceCallsDirect)->Iterations(1000000);
} // namespace

BENCHMARK_MAIN();
