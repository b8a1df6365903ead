#pragma once
// IParticleSystem: the particle module's interface for the code below it. The renderer update
// calls SyncJobs before it updates the renderers, so that no renderer reads particles while a
// particle job still writes them. Published by the particle module's setup (GetIParticleSystem,
// ModuleInterface.h), null while the module is absent. Main thread only.
class IParticleSystem
{
public:
    virtual ~IParticleSystem() = default;
    // Finishes the frame's particle jobs when they are pending.
    virtual void SyncJobs() = 0;
};
