#include "Runtime/ObjectModel/Classes/ScriptingClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

namespace PlaceholderScripting
{
IMPLEMENT_PLACEHOLDER_CLASS(MonoBehaviour)
IMPLEMENT_PLACEHOLDER_CLASS(MonoScript)
IMPLEMENT_PLACEHOLDER_CLASS(RuntimeInitializeOnLoadManager)
} // namespace PlaceholderScripting
