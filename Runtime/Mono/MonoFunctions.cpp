/*
 * Expands one function list twice, into null pointers and then into a table of names and pointer
 * addresses, so both keep the same order.
 */
#include "Runtime/Mono/MonoFunctions.h"

namespace MonoApi
{
#define KAVRI_MONO_FUNCTION(returnType, name, parameters) returnType(*name) parameters = nullptr;
#define KAVRI_MONO_BOUND_ONLY(name) void (*name)() = nullptr;
#include "Runtime/Mono/MonoFunctionList.h"
#undef KAVRI_MONO_FUNCTION
#undef KAVRI_MONO_BOUND_ONLY

#define KAVRI_MONO_FUNCTION(returnType, name, parameters) {#name, reinterpret_cast<void*>(&name)},
#define KAVRI_MONO_BOUND_ONLY(name) {#name, reinterpret_cast<void*>(&name)},
const FunctionSlot kFunctionSlots[] = {
#include "Runtime/Mono/MonoFunctionList.h"
};
#undef KAVRI_MONO_FUNCTION
#undef KAVRI_MONO_BOUND_ONLY

const size_t kFunctionCount = sizeof(kFunctionSlots) / sizeof(kFunctionSlots[0]);
// Stops the build when the list gains or loses an entry without this number changing too.
static_assert(sizeof(kFunctionSlots) / sizeof(kFunctionSlots[0]) == 208, "the runtime table has 208 functions");
} // namespace MonoApi
