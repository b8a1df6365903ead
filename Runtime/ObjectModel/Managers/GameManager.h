#pragma once
// The three abstract bases of the singleton settings/service objects ("game managers"). Global
// managers live in the main data file for the whole run; level managers live in each scene's file
// until the next scene replaces them. None of the bases adds serialized fields.
#include "Runtime/ObjectModel/BaseObject/Object.h"

class GameManager : public Object
{
    REGISTER_ABSTRACT_CLASS(GameManager, Object)
    DECLARE_OBJECT_SERIALIZE(GameManager)

public:
    GameManager(MemLabelId label, ObjectCreationMode mode);

    // Called at player quit on the network manager and the master-server interface.
    virtual void NetworkOnApplicationQuit() {}
    // Called once per frame on the same two managers.
    virtual void NetworkUpdate() {}

    // Empties every manager-context slot that holds this manager.
    void MainThreadCleanup() override;
};

class LevelGameManager : public GameManager
{
    REGISTER_ABSTRACT_CLASS(LevelGameManager, GameManager)
    DECLARE_OBJECT_SERIALIZE(LevelGameManager)

public:
    LevelGameManager(MemLabelId label, ObjectCreationMode mode);

    virtual bool ShouldWriteForBuild() const { return true; }
    // The registered class name (managers have no stored name).
    const char* GetName() const override;
};

class GlobalGameManager : public GameManager
{
    REGISTER_ABSTRACT_CLASS(GlobalGameManager, GameManager)
    DECLARE_OBJECT_SERIALIZE(GlobalGameManager)

public:
    GlobalGameManager(MemLabelId label, ObjectCreationMode mode);

    // The registered class name (managers have no stored name).
    const char* GetName() const override;
};
