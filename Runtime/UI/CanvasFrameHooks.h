#pragma once
// What the frame calls of the UI, in frame order (the player puts them into its hook table):
// the preparation fits the screen-space canvases' rect transforms to the screen; the end of the
// update phase places the camera canvases in front of their cameras, lets the managed UI build
// its geometry ("SendWillRenderCanvases"), and queues world and camera canvases as intermediate
// renderers of the cameras; after the cameras have rendered the overlay canvases are drawn. A
// camera rendered from a script gets the placement, the managed call and the queueing for itself
// before it culls (installed by the Canvas class). Each does nothing without the canvas manager.
// Main thread only.
class Camera;

void UpdateAllCanvasRectTransforms();
void PlaceScreenSpaceCameraCanvases();
void InvokeSendWillRenderCanvases();
void QueueWorldSpaceCanvases();
void QueueScreenSpaceCameraCanvases();
void RenderOverlayCanvases();
// The world-space canvases and the camera canvases of this camera, for this camera only.
void QueueCanvasesForCamera(Camera* camera);

// The z-test compare function the UI shaders read from "kavri_GUIZTestMode": always for the
// overlay pass, less-or-equal for the canvases the cameras draw.
const float kGUIZTestAlways = 8;
const float kGUIZTestLessEqual = 4;
