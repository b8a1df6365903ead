#include "Runtime/ObjectModel/Classes/ObjectModelClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
