#pragma once
// The physics module's setup and clean-up: the IPhysics object (Runtime/Foundation/Modules/
// IPhysics.h) made and published when the module manager sets the modules up, freed and withdrawn
// at its clean-up. RegisterPhysicsClasses puts both into the module manager's physics hooks.

void SetupPhysicsModule();
void CleanupPhysicsModule();
