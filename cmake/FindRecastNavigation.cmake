# Debian's librecast-dev: Recast (navigation mesh baking), Detour (navigation mesh queries) and
# DetourCrowd (the crowd the benchmarks compare with), as the imported targets
# RecastNavigation::Recast, RecastNavigation::Detour and RecastNavigation::DetourCrowd.
find_path(RecastNavigation_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation)
find_library(RecastNavigation_Recast_LIBRARY Recast)
find_library(RecastNavigation_Detour_LIBRARY Detour)
find_library(RecastNavigation_DetourCrowd_LIBRARY DetourCrowd)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(RecastNavigation
  REQUIRED_VARS RecastNavigation_INCLUDE_DIR RecastNavigation_Recast_LIBRARY RecastNavigation_Detour_LIBRARY
                RecastNavigation_DetourCrowd_LIBRARY)
if(RecastNavigation_FOUND)
  foreach(part Recast Detour DetourCrowd)
    if(NOT TARGET RecastNavigation::${part})
      add_library(RecastNavigation::${part} UNKNOWN IMPORTED)
      set_target_properties(RecastNavigation::${part} PROPERTIES
        IMPORTED_LOCATION "${RecastNavigation_${part}_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${RecastNavigation_INCLUDE_DIR}")
    endif()
  endforeach()
endif()
