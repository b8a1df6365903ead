#pragma once
// Copying objects (instantiation) and destroying them by the engine's rules.
//
// Cloning a game object, or a component that has one, copies the whole hierarchy of that game
// object; references inside the copy are redirected to the copy, references to anything outside
// it are kept. Destroying a game object hands the freeing of its memory to the
// "BatchDeleteObjects" thread after the objects have left the instance-ID table.
class Object;
class Vector3f;
class Quaternionf;
namespace Kavri
{
class GameObject;
}

// The copy of the source (a complete copy of its game-object hierarchy when it is a game object
// or an attached component), renamed with "(Clone)" appended and awoken; null when nothing could
// be produced.
Object* CloneObject(Object& source);
// CloneObject that also places the copy's transform at the world position and rotation.
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation);

// Destroys an object by the rules (refusals are logged): components leave their game object,
// game objects go with their components and descendants, other objects are destroyed at once.
// Null does nothing. skipRemovalCheck skips the component dependency check.
void DestroyObjectHighLevel(Object* object, bool skipRemovalCheck = false);
// Destroys a game object with its components and descendants.
void DestroyGameObjectHierarchy(Kavri::GameObject& gameObject);

// The batch-deletion thread ("BatchDeleteObjects"): started at engine initialisation, stopped at
// shutdown. While it is not running, batches are deleted on the calling thread.
void StartBatchDeleteThread();
void StopBatchDeleteThread();
bool IsBatchDeleteThreadRunning();
// Deletes loaded objects by instance ID through the thread (IDs not loaded are skipped).
void DeleteObjectsByInstanceID(const int* instanceIDs, int count);

// The number of deletion batches committed since start (tests and statistics).
int GetCommittedDeletionBatchCount();
// Waits until the thread has deleted every batch committed so far (tests, level unloading).
void WaitForBatchDeleteThreadIdle();
