#pragma once
// What an Animator asks of the AnimatorManager (AnimatorManager.h), without seeing it: the
// manager's lifetime, tied to the Animator class's, and joining and leaving its update lists.
// Each call does nothing outside the manager's lifetime. Main thread only.
class Animator;

void CreateAnimatorManager();
void DestroyAnimatorManager();
// Joins the list of the Animator's update mode unless it is in one already.
void AddAnimatorToManager(Animator& animator);
// Leaves whichever list it is in.
void RemoveAnimatorFromManager(Animator& animator);
