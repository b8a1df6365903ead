#pragma once
// The navigation library's class rows: the project's navigation areas (126), the scene's
// navigation settings (196), whose class initialisation makes the navigation manager, and the
// baked navigation data (238), and the agent (195), obstacle (208) and off-mesh link (191)
// components.
void RegisterNavigationClasses();
