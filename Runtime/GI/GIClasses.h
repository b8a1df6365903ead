#pragma once
// The realtime-GI library's classes: fills the light probe group's class-table row, replacing the
// object model's stand-in. Call before the classes are registered.
void RegisterGIClasses();
