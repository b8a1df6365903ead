#include "Runtime/ObjectModel/Classes/Physics2DClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Classes/StandInClasses.h"

// Each Transfer only calls its base's, so SpringJoint2D passes through AnchoredJoint2D and Joint2D
// to Behaviour, and no joint settings are written on the way.
IMPLEMENT_PLACEHOLDER_CLASS(Joint2D)
IMPLEMENT_PLACEHOLDER_CLASS(AnchoredJoint2D)
IMPLEMENT_PLACEHOLDER_CLASS(SpringJoint2D)
IMPLEMENT_PLACEHOLDER_CLASS(DistanceJoint2D)
IMPLEMENT_PLACEHOLDER_CLASS(HingeJoint2D)
IMPLEMENT_PLACEHOLDER_CLASS(SliderJoint2D)
IMPLEMENT_PLACEHOLDER_CLASS(WheelJoint2D)
IMPLEMENT_PLACEHOLDER_CLASS(Effector2D)
IMPLEMENT_PLACEHOLDER_CLASS(AreaEffector2D)
IMPLEMENT_PLACEHOLDER_CLASS(PointEffector2D)
IMPLEMENT_PLACEHOLDER_CLASS(PlatformEffector2D)
IMPLEMENT_PLACEHOLDER_CLASS(SurfaceEffector2D)

void RegisterPhysics2DStandIns()
{
    // A class needs both its implementation line above and an entry here; without the entry it
    // would compile but this function would not hand it over.
    SetClassRegistrations({
        {ClassID(Joint2D), &RegisterClass_Joint2D},
        {ClassID(AnchoredJoint2D), &RegisterClass_AnchoredJoint2D},
        {ClassID(SpringJoint2D), &RegisterClass_SpringJoint2D},
        {ClassID(DistanceJoint2D), &RegisterClass_DistanceJoint2D},
        {ClassID(HingeJoint2D), &RegisterClass_HingeJoint2D},
        {ClassID(SliderJoint2D), &RegisterClass_SliderJoint2D},
        {ClassID(WheelJoint2D), &RegisterClass_WheelJoint2D},
        {ClassID(Effector2D), &RegisterClass_Effector2D},
        {ClassID(AreaEffector2D), &RegisterClass_AreaEffector2D},
        {ClassID(PointEffector2D), &RegisterClass_PointEffector2D},
        {ClassID(PlatformEffector2D), &RegisterClass_PlatformEffector2D},
        {ClassID(SurfaceEffector2D), &RegisterClass_SurfaceEffector2D},
    });
}
