#pragma once
// The pass a script set up last with Material.SetPass: the material's shader and the channel
// bindings the pass returned. The immediate drawing calls (Graphics.DrawMeshNow) draw with these
// bindings; a shader reference that resolves to no shader means that no pass has been set up.
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/ObjectModel/PPtr.h"

class Shader;

struct CurrentMaterialPass
{
    PPtr<Shader> shader;
    ChannelAssigns channels;
};

// Main thread only.
CurrentMaterialPass& GetCurrentMaterialPass();
