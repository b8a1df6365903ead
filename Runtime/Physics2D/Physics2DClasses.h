#pragma once
// The 2D physics library's classes: fills their class-table rows (replacing the object model's
// stand-ins for them) and the module table's 2D physics row (Physics2DManager.h). Call before the
// classes are registered.
void RegisterPhysics2DClasses();
