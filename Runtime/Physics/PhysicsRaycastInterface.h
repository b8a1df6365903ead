#pragma once
// The physics module's side of IRaycast (Runtime/Foundation/Modules/IRaycast.h): published at the
// physics manager's class initialisation, withdrawn at its clean-up.
void PublishPhysicsRaycastInterface();
void WithdrawPhysicsRaycastInterface();
