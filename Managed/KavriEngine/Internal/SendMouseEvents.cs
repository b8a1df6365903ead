namespace KavriEngine
{
    // The OnMouse... messages to the objects under the mouse; called by the engine each frame
    // after the GUI's events, with whether the GUI used the mouse (then nothing is under it) and
    // whether cameras drawing into render textures are passed over.
    //
    // Three kinds of objects are picked apart: GUI elements (the GUI layer's hit test), 3D
    // colliders and 2D colliders (the camera's ray within its clip range, in the layers it draws
    // and sends events to). The cameras are walked in drawing order: a later camera's hit wins,
    // and a later camera that clears the screen hides what the earlier ones hit. Per kind, an
    // object the mouse enters hears OnMouseEnter then OnMouseOver, stays: OnMouseOver, leaves:
    // OnMouseExit; the object the left button went down on hears OnMouseDown, OnMouseDrag while
    // the button is held and OnMouseUp when it is released, preceded by OnMouseUpAsButton when
    // the mouse is still over it.
    internal static class SendMouseEvents
    {
        struct HitInfo
        {
            public GameObject target;
            public Camera camera;

            public bool IsSet { get { return target != null && camera != null; } }

            public void SendMessage(string name)
            {
                target.SendMessage(name, null, SendMessageOptions.DontRequireReceiver);
            }

            public static bool Same(HitInfo a, HitInfo b)
            {
                return a.target == b.target && a.camera == b.camera;
            }
        }

        const int kKinds = 3; // GUI elements, 3D colliders, 2D colliders

        static readonly HitInfo[] lastHit = new HitInfo[kKinds];
        static readonly HitInfo[] mouseDownHit = new HitInfo[kKinds];
        static readonly HitInfo[] currentHit = new HitInfo[kKinds];
        static Camera[] cameras;

        internal static void DoSendMouseEvents(int mouseUsed, int skipRTCameras)
        {
            Vector3 mousePosition = Input.mousePosition;
            for (int i = 0; i < kKinds; ++i)
                currentHit[i] = new HitInfo();
            if (mouseUsed == 0)
                PickUnderMouse(mousePosition, skipRTCameras != 0);
            for (int i = 0; i < kKinds; ++i)
                SendEvents(i, currentHit[i]);
        }

        static void PickUnderMouse(Vector3 mousePosition, bool skipRTCameras)
        {
            int count = Camera.allCamerasCount;
            if (cameras == null || cameras.Length != count)
                cameras = new Camera[count];
            Camera.GetAllCameras(cameras);
            foreach (Camera camera in cameras)
            {
                if (camera == null || (skipRTCameras && camera.targetTexture != null))
                    continue;
                if (!camera.pixelRect.Contains(mousePosition))
                    continue;
                GUILayer layer = camera.GetComponent<GUILayer>();
                if (layer != null)
                {
                    GUIElement element = layer.HitTest(mousePosition);
                    if (element != null)
                        Set(0, element.gameObject, camera);
                    else
                        Set(0, null, null);
                }
                if (camera.eventMask == 0)
                    continue;
                Ray ray = camera.ScreenPointToRay(mousePosition);
                float dirZ = ray.direction.z;
                float distance = Mathf.Approximately(0.0f, dirZ)
                                     ? Mathf.Infinity
                                     : Mathf.Abs((camera.farClipPlane - camera.nearClipPlane) / dirZ);
                // A camera that clears the screen hides what earlier cameras drew, and so their hits.
                bool opaque = camera.clearFlags == CameraClearFlags.Skybox ||
                              camera.clearFlags == CameraClearFlags.SolidColor;
                GameObject hit3D = camera.RaycastTry(ray, distance);
                if (hit3D != null)
                    Set(1, hit3D, camera);
                else if (opaque)
                    Set(1, null, null);
                GameObject hit2D = camera.RaycastTry2D(ray, distance);
                if (hit2D != null)
                    Set(2, hit2D, camera);
                else if (opaque)
                    Set(2, null, null);
            }
        }

        static void Set(int kind, GameObject target, Camera camera)
        {
            currentHit[kind].target = target;
            currentHit[kind].camera = camera;
        }

        static void SendEvents(int kind, HitInfo hit)
        {
            bool pressedThisFrame = Input.GetMouseButtonDown(0);
            bool held = Input.GetMouseButton(0);
            if (pressedThisFrame)
            {
                if (hit.IsSet)
                {
                    mouseDownHit[kind] = hit;
                    mouseDownHit[kind].SendMessage("OnMouseDown");
                }
            }
            else if (!held)
            {
                if (mouseDownHit[kind].IsSet)
                {
                    if (HitInfo.Same(hit, mouseDownHit[kind]))
                        mouseDownHit[kind].SendMessage("OnMouseUpAsButton");
                    mouseDownHit[kind].SendMessage("OnMouseUp");
                    mouseDownHit[kind] = new HitInfo();
                }
            }
            else if (mouseDownHit[kind].IsSet)
            {
                mouseDownHit[kind].SendMessage("OnMouseDrag");
            }

            if (HitInfo.Same(hit, lastHit[kind]))
            {
                if (hit.IsSet)
                    hit.SendMessage("OnMouseOver");
            }
            else
            {
                if (lastHit[kind].IsSet)
                    lastHit[kind].SendMessage("OnMouseExit");
                if (hit.IsSet)
                {
                    hit.SendMessage("OnMouseEnter");
                    hit.SendMessage("OnMouseOver");
                }
            }
            lastHit[kind] = hit;
        }
    }
}
