/*
 * Gives the manager base classes their construction, serialization, naming and clean-up. The
 * clean-up ties them to the slot table: a manager takes itself out of the table before the base
 * class clean-up runs, so a lookup by slot yields null from then on. The transfer functions
 * forward to their base class and add nothing, and level and global managers report their class
 * name as their name.
 */
#include "Runtime/ObjectModel/Managers/GameManager.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"

GameManager::GameManager(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

template<class TransferFunction> void GameManager::Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

void GameManager::MainThreadCleanup()
{
    // A manager may in principle sit in more than one slot: empty them all so that no slot
    // keeps a pointer to a destroyed object.
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        // Compared by address, so a slot that already holds a different manager, such as a
        // replacement of the same class, keeps it.
        if (GetManagerPtrFromContext(slot) == this)
            SetManagerPtrInContext(slot, nullptr);
    }
    Super::MainThreadCleanup();
}

LevelGameManager::LevelGameManager(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

template<class TransferFunction> void LevelGameManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

const char* LevelGameManager::GetName() const { return GetClassName().c_str(); }

GlobalGameManager::GlobalGameManager(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

template<class TransferFunction> void GlobalGameManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

const char* GlobalGameManager::GetName() const { return GetClassName().c_str(); }

IMPLEMENT_REGISTER_CLASS(GameManager)
IMPLEMENT_OBJECT_SERIALIZE(GameManager)
IMPLEMENT_REGISTER_CLASS(LevelGameManager)
IMPLEMENT_OBJECT_SERIALIZE(LevelGameManager)
IMPLEMENT_REGISTER_CLASS(GlobalGameManager)
IMPLEMENT_OBJECT_SERIALIZE(GlobalGameManager)
