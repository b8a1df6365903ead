#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Classes/StandInClasses.h"

namespace Kavri
{
// Declared inside the namespace because a global declaration would name a different function and
// fail to link.
void RegisterClass_GameObject();
void RegisterClass_Component();
} // namespace Kavri
void RegisterClass_LevelGameManager();
void RegisterClass_Transform();
void RegisterClass_GlobalGameManager();
void RegisterClass_Behaviour();
void RegisterClass_GameManager();
void RegisterClass_EditorExtension();
void RegisterClass_TextAsset();
void RegisterClass_TagManager();
void RegisterClass_NamedObject();
void RegisterClass_RectTransform();

void RegisterObjectModelClasses()
{
    // Only function addresses are passed in this table; the list itself runs none of them.
    SetClassRegistrations({
        {ClassID(GameObject), &Kavri::RegisterClass_GameObject},
        {ClassID(Component), &Kavri::RegisterClass_Component},
        {ClassID(LevelGameManager), &RegisterClass_LevelGameManager},
        {ClassID(Transform), &RegisterClass_Transform},
        {ClassID(GlobalGameManager), &RegisterClass_GlobalGameManager},
        {ClassID(Behaviour), &RegisterClass_Behaviour},
        {ClassID(GameManager), &RegisterClass_GameManager},
        {ClassID(EditorExtension), &RegisterClass_EditorExtension},
        {ClassID(TextAsset), &RegisterClass_TextAsset},
        {ClassID(TagManager), &RegisterClass_TagManager},
        {ClassID(NamedObject), &RegisterClass_NamedObject},
        {ClassID(RectTransform), &RegisterClass_RectTransform},
    });
    // Of these four groups, the physics one currently adds nothing, since its function body is
    // empty.
    RegisterNavigationStandIns();
    RegisterPhysicsStandIns();
    RegisterShaderStandIns();
    RegisterTerrainStandIns();
}
