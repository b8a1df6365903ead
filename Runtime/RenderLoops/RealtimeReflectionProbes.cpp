/*
 * Carries out the render requests queued by the probe manager, either a whole render in one call
 * or one step of it. The steps depend on each other through the probe's texture pair: faces are
 * drawn into cube A, the mip chain is filtered between A and B, then the result is copied to the
 * probe's destination and the pair is released. A finishing step must therefore come last for its
 * probe.
 */
#include "Runtime/RenderLoops/RealtimeReflectionProbes.h"

#include <vector>
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/RenderLoops/ReflectionProbeRendering.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Rendering/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Rendering/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Rendering/Settings/RenderSettings.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// Without render settings one bounce is assumed, which also selects the path without probe
// reflections in RenderProbeFaces.
int ReflectionBounces()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetReflectionBounces() : 1;
}

// Runs one step; true for the step that finishes a render.
bool RunProbeRequest(ReflectionProbes& probes, const ReflectionProbeRequest& request)
{
    ReflectionProbe& probe = *request.probe;
    switch (request.type)
    {
        case kProbeRequestRenderFaces: RenderProbeFaces(probes, probe, request.faces); return false;
        case kProbeRequestFilterFirstMip: ConvolveRealtimeProbe(probes.PairOf(probe), 1, 63, 1, 1, false); return false;
        case kProbeRequestFilterRestAndFinish:
            // Resumes at level 2 after the step that made level 1. The last level of -1 means no
            // upper limit, and the final argument asks for the finished chain.
            ConvolveRealtimeProbe(probes.PairOf(probe), 1, 63, 2, -1, true);
            FinishProbeRender(probes, probe);
            return true;
        case kProbeRequestFullRender:
        {
            // Each bounce is published before the next starts, so later bounces can pick up the
            // probe's own earlier result. A count of 0 draws nothing but still reports a finished
            // render.
            const int bounces = ReflectionBounces();
            for (int bounce = 0; bounce < bounces; ++bounce)
            {
                RenderProbeFaces(probes, probe, 63);
                ConvolveRealtimeProbe(probes.PairOf(probe), 1, 63, 1, 1, false);
                ConvolveRealtimeProbe(probes.PairOf(probe), 1, 63, 2, -1, true);
                FinishProbeRender(probes, probe);
            }
            return true;
        }
        default: return false;
    }
}
} // namespace

void UpdateReflectionProbes()
{
    ReflectionProbes* probes = GetReflectionProbesPtr();
    if (probes == nullptr)
        return;
    probes->Update();
    ProcessRealtimeProbeQueue(*probes);
}

bool ProcessRealtimeProbeQueue(ReflectionProbes& probes)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || !quality->GetCurrent().realtimeReflectionProbes)
        return false;
    bool finished = false;
    // The combined assignment does not short-circuit, so later requests run even after one has
    // finished.
    for (const ReflectionProbeRequest& request : probes.TakeImmediateRequests())
        finished |= RunProbeRequest(probes, request);
    ReflectionProbeRequest request;
    // At most one time-sliced step is taken per call, which spreads a render over several frames.
    if (probes.PopTimeSlicedRequest(request))
        finished |= RunProbeRequest(probes, request);
    return finished;
}

void RenderProbeFaces(ReflectionProbes& probes, ReflectionProbe& probe, int faces)
{
    // A single bounce renders without any probe reflections.
    const bool singleBounce = ReflectionBounces() == 1;
    // The textures are cleared for the render alone; rebuilding the probe data afterwards has to
    // bring them back.
    if (singleBounce)
        for (ReflectionProbe* each : probes.GetProbes())
            probes.SetProbeTexture(*each, nullptr);
    RenderReflectionProbe(probes.PairOf(probe), &probe, faces, probe.GetUseOcclusionCulling());
    if (singleBounce)
        probes.RebuildProbeData();
}

void FinishProbeRender(ReflectionProbes& probes, ReflectionProbe& probe)
{
    ReflectionProbeTexturePair& pair = probes.PairOf(probe);
    const TimeManager* time = GetTimeManagerPtr();
    // Without a cube A there is nothing to publish, but the probe data is still refreshed and the
    // pair still released.
    if (RenderTexture* rendered = pair.textureA)
    {
        // Blending the cube with itself serves as a copy of all its faces and levels into the
        // destination.
        if (RenderTexture* destination = probe.PrepareRenderDestination())
            BlendCubemaps(rendered, rendered, 1.0f, *destination);
        probe.CompleteRender(time != nullptr ? time->GetFrameCount() : 0);
    }
    probes.UpdateProbeData(probe, probe.GetManagerIndex());
    // Released after the copy, which still reads the pair's cube.
    pair.inUse = false;
    probe.SetTexturePair(nullptr);
}
