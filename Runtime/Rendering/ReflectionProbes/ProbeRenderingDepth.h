#pragma once
// The probe-rendering depth: how many reflection-probe cube renders are under way (they can nest
// through a camera's own probe renders). While it is not zero the sky leaves out the sun's colour,
// so a probe's reflection of the sky holds no sun disc to be lit twice. The probe rendering raises
// it for the whole of a cube render with a ProbeRenderingScope; main thread only.
int GetReflectionProbeRenderingDepth();

class ProbeRenderingScope
{
public:
    ProbeRenderingScope();
    ~ProbeRenderingScope();
    ProbeRenderingScope(const ProbeRenderingScope&) = delete;
    ProbeRenderingScope& operator=(const ProbeRenderingScope&) = delete;
};
