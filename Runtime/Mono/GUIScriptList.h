#pragma once
// The script components whose scripts have OnGUI, in the order they were enabled: a component
// joins at the end when it joins the behaviour managers and leaves when it is disabled or
// destroyed. The immediate-mode GUI walks this list for every event. Main thread only.
#include "Runtime/ObjectModel/Behaviour/BehaviourManager.h"

typedef List<BehaviourListNode> GUIScriptList;
GUIScriptList& GetGUIScriptList();
