#pragma once
// First the frame's particle jobs are finished (IParticleSystem::SyncJobs). Renderers waiting to enter the renderer
// scene enter it, those that should leave it leave (the renderers' update), then every renderer whose transform moved
// refreshes its bounds: once per frame before the cameras render, and before an off-loop render.
void UpdateAllRenderers();
