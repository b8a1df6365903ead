/*
 * Supplies the answers the engine gets when no scripting host is installed, and holds the pointer
 * that chooses between them and an installed host. That pointer starts at a static object with the
 * plain base behaviour and is never null, so callers use the returned reference without a check.
 * An override in an installed host replaces an answer one function at a time; whatever it leaves
 * alone still behaves as here.
 */
#include "Runtime/ObjectModel/Scripting/ScriptingHost.h"
#include <atomic>

namespace
{
// The base class's answers, for a process without a scripting host.
class AbsentScriptingHost final : public ScriptingHost
{
};

// Constant initialization puts this object and the pointer below in place before any dynamic
// initializer runs, so a static constructor elsewhere can already ask for the host.
constinit AbsentScriptingHost s_AbsentScriptingHost;
// Read from any thread (the loading thread, the audio kit's threads).
constinit std::atomic<ScriptingHost*> s_InstalledHost{&s_AbsentScriptingHost};
} // namespace

ScriptingGCHandle ScriptingHost::NewStrongHandle(ScriptingObjectPtr) { return 0; }

void ScriptingHost::FreeHandle(ScriptingGCHandle) {}

void ScriptingHost::SetWrapperInstanceID(ScriptingObjectPtr, int) {}

void ScriptingHost::SetWrapperCachedPtr(ScriptingObjectPtr, void*) {}

ScriptingObjectPtr ScriptingHost::WrapperForInstanceID(int32_t, TransferInstructionFlags) { return nullptr; }

MonoScript* ScriptingHost::FindScriptForClass(ScriptingClassPtr) { return nullptr; }

MonoScript* ScriptingHost::FindScriptByClassName(const char*) { return nullptr; }

ScriptingClassPtr ScriptingHost::GetScriptClass(MonoScript*) { return nullptr; }

int ScriptingHost::GetScriptValidity(MonoScript*) { return 0; }

bool ScriptingHost::IsEditorScript(MonoScript*) { return false; }

void ScriptingHost::GetRequiredTypes(ScriptingClassPtr, dynamic_array<ScriptingClassPtr>&) {}

bool ScriptingHost::IsSubclassOrSame(ScriptingClassPtr, ScriptingClassPtr) { return false; }

// Null rather than an empty string, here and in the next two, so a caller must test the pointer
// before reading characters.
const char* ScriptingHost::GetClassName(ScriptingClassPtr) { return nullptr; }

const char* ScriptingHost::GetClassNamespace(ScriptingClassPtr) { return nullptr; }

const char* ScriptingHost::GetFullClassName(ScriptingClassPtr) { return nullptr; }

ScriptingClassPtr ScriptingHost::GetComponentManagedClass(Kavri::Component*) { return nullptr; }

// True, so that a component is not taken for one that lost its managed object when there is no
// managed side at all.
bool ScriptingHost::HasManagedObject(Kavri::Component*) { return true; }

void ScriptingHost::SetScript(Kavri::Component*, MonoScript*, ScriptingClassPtr) {}

void ScriptingHost::InitializeCloneFrom(Object&, Object&) {}

bool ScriptingHost::IsDestructionStarted(Object&) { return false; }

int ScriptingHost::GetExecutionOrder(Object&) { return 0; }

void ScriptingHost::SetupProducedBehaviour(Object&, int, Object*) {}

void* ScriptingHost::GetCurrentDomain() { return nullptr; }

void ScriptingHost::AttachLoadingThread(void*) {}

void ScriptingHost::DetachLoadingThread() {}

// The callback is not invoked, so no instance ID is reported as reached.
void* ScriptingHost::BeginLivenessWalk(int, void (*)(const int32_t*, int, void*), void*) { return nullptr; }

void ScriptingHost::LivenessFromStatics(void*) {}

void ScriptingHost::LivenessFromBehaviour(Object&, void*) {}

void ScriptingHost::EndLivenessWalk(void*) {}

int ScriptingHost::GetBehaviourScript(Object&) { return 0; }

void ScriptingHost::RunTeardownCallbacks(Object&) {}

bool ScriptingHost::CanMakeManagedString(const char*, size_t) { return true; }

Object* ScriptingHost::FindScriptComponent(Kavri::GameObject&, int32_t) { return nullptr; }

// The output arguments stay unwritten, so a caller may read them only after true; the reference
// field lookup below behaves alike.
bool ScriptingHost::FindScriptField(Object&, const char*, uint32_t&, int32_t&) { return false; }

void* ScriptingHost::GetManagedObject(Object&) { return nullptr; }
size_t ScriptingHost::GetManagedObjectSize(Object&) { return 0; }
bool ScriptingHost::FindScriptReferenceField(Object&, const char*, uint32_t&, int32_t&) { return false; }
bool ScriptingHost::StoreScriptObjectReference(void*, Object*) { return false; }
int32_t ScriptingHost::LoadScriptObjectReference(const void*) { return 0; }

void* ScriptingHost::ConvertCollision(const Collision&) { return nullptr; }
void* ScriptingHost::ConvertCollision2D(const ContactRecord2D&) { return nullptr; }

bool ScriptingHost::ReadAudioClipPCM(AudioClip&, float*, uint32_t) { return false; }

void ScriptingHost::SetAudioClipPCMPosition(AudioClip&, uint32_t) {}

void ScriptingHost::AudioConfigurationChanged(bool) {}

void ScriptingHost::FontTextureRebuilt(Object&) {}
void ScriptingHost::SendWillRenderCanvases() {}

// The acquire load pairs with the release store in InstallScriptingHost: a thread that sees a new
// host also sees what was written to it before installation.
ScriptingHost& GetScriptingHost() { return *s_InstalledHost.load(std::memory_order_acquire); }

void InstallScriptingHost(ScriptingHost* host)
{
    // Null maps back to the static object, which keeps the stored pointer fit for the dereference
    // in GetScriptingHost.
    s_InstalledHost.store(host != nullptr ? host : &s_AbsentScriptingHost, std::memory_order_release);
}
