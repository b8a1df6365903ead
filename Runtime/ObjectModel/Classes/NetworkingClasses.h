#pragma once
// The stand-in for the master-server interface (the networking work replaces it): the least that
// lets the class be registered and produced (its identity, a constructor and an empty transfer
// body).
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/Classes/ObjectModelClasses.h"

DECLARE_PLACEHOLDER_CLASS(MasterServerInterface, GlobalGameManager, REGISTER_CLASS)
