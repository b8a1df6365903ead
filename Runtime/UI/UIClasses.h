#pragma once
// The UI library's classes: fills the class-table rows of CanvasRenderer, CanvasGroup and Canvas
// (replacing the stand-ins kept for them). Call before the classes are registered. The Canvas
// class makes the canvas manager when it initialises and destroys it at its clean-up.
void RegisterUIClasses();
