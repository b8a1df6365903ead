/*
 * Hands every caller the same static table, its entries initially null.
 */
#include "Runtime/Player/PlayerHooks.h"

PlayerHooks& GetPlayerHooks()
{
    static PlayerHooks hooks = {};
    return hooks;
}
