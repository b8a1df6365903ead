/*
 * Holds the shared image filter hook table, created on first use.
 */
#include "Runtime/ObjectModel/Behaviour/ImageFilterHooks.h"

ImageFilterHooks& GetImageFilterHooks()
{
    static ImageFilterHooks s_Hooks;
    return s_Hooks;
}
