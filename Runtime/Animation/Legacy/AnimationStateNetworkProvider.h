#pragma once
// The legacy animation module's IAnimationStateNetworkProvider (Foundation/Modules), through
// which legacy networking exchanges the states of an Animation component.
#include "Runtime/Foundation/Modules/IAnimationStateNetworkProvider.h"

// The module's provider; the Animation class makes and publishes it at its initialisation and
// frees it (publishing null) at its clean-up.
IAnimationStateNetworkProvider* CreateAnimationStateNetworkProvider();
