/*
 * Holds the one hook table, its slots null until filled.
 */
#include "Runtime/Player/PlayerLoopCallbacks.h"

PlayerLoopCallbacks gPlayerLoopCallbacks = {};
