/*
 * Sets one flag per operation in the list, at its identifier minus 10001 (10003 is index 2), and
 * leaves the unassigned numbers false.
 */
#include "Runtime/GfxDevice/threaded/GfxCommands.h"

namespace
{
constexpr std::array<bool, kGfxCommandLast - kGfxCommandFirst + 1> MakeListedTable()
{
    std::array<bool, kGfxCommandLast - kGfxCommandFirst + 1> table{};
#define KAVRI_GFX_OP(Name, Id, ...) table[Id - kGfxCommandFirst] = true;
#define KAVRI_GFX_COMMAND(Name, Id) table[Id - kGfxCommandFirst] = true;
#include "Runtime/GfxDevice/GfxDeviceOperations.inc"
    return table;
}
} // namespace

const std::array<bool, kGfxCommandLast - kGfxCommandFirst + 1> kGfxCommandListed = MakeListedTable();
