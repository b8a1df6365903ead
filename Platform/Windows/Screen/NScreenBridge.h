#pragma once
// The remote screen module: with the option "nscreenid <id>", the engine object NScreenBridge
// (class 280, made at run time with hide flags 61 and never saved) connects to the block of
// the other process, its frame step runs in the frame's hook slot (nscreenUpdate) and the quit
// closes it. Its serialization writes nothing beyond the Object base.
#include "Platform/Windows/Screen/NScreen.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"

class NScreenBridge : public Object
{
    REGISTER_CLASS(NScreenBridge, Object)
    DECLARE_OBJECT_SERIALIZE(NScreenBridge)

public:
    NScreenBridge(MemLabelId label, ObjectCreationMode mode);

    bool Open(int id) { return m_Connection.Open(id); }
    void Close() { m_Connection.Close(); }
    bool IsOpen() const { return m_Connection.IsOpen(); }
    void Update() { m_Connection.Update(); }

private:
    NScreenConnection m_Connection;
};

// Fills the class-table row of class 280 with this class; before the classes are registered.
// Without it the player has no remote-screen bridge class.
void RegisterNScreenBridgeClass();

// The module's steps. NScreenInitialize, with "nscreenid": makes the bridge, opens it for the
// option's first value, fills the frame's hook slot and adds NScreenClose to the quit
// callbacks and NScreenCleanup to the modules' clean-ups; true when it made the bridge.
// NScreenCleanup empties the slot, takes NScreenClose off the quit callbacks and destroys the
// bridge when the engine's teardown has not already.
bool NScreenInitialize();
void NScreenCleanup();
void NScreenClose();
void NScreenFrameStep();
// Whether a remote screen is open (the main window then stays hidden).
bool IsNScreenActive();
