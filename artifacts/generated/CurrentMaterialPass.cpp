/*
 * Keeps one shared pass record, built on the first call.
 */
#include "artifacts/generated/CurrentMaterialPass.h"

CurrentMaterialPass& GetCurrentMaterialPass()
{
    static CurrentMaterialPass s_Pass;
    return s_Pass;
}
