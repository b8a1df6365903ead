#pragma once
// The event the managed side treats as current. Managed code keeps a master event of its own that
// may stand for the GUI state's event record; before the state's event changes, the managed side
// is told to take the state's own record as current again. Without a scripting runtime (or before
// its classes are known) nothing is called.

// "Event"."Internal_MakeMasterEventCurrent": managed code reads the GUI state's own event again.
void CallMakeMasterEventCurrent();
