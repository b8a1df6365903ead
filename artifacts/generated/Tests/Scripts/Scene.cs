using System;
using System.Runtime.CompilerServices;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Test-only internal calls of the binding test program, and text forms of values that
    // tests compare (to thousandths, so float noise does not count).
    public static class Scene
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject CreateGameObject(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Transform TransformOf(GameObject gameObject);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject GameObjectOf(Component component);

        // The object's own wrapper, declared as another class (no check on the way).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Transform AsTransform(Object anything);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Component AsComponent(Object anything);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Behaviour AsBehaviour(Object anything);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern MonoBehaviour AsMonoBehaviour(Object anything);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject AsGameObject(Object anything);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern TextAsset AsTextAsset(Object anything);

        // Lists the component first on its game object, ahead of the transform.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void PutFirst(Component component);

        // Runs the physics step the given number of times (1/50 s each), collision messages included.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StepPhysics(int steps);

        // Runs the 2D physics step the given number of times (the fixed step each).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StepPhysics2D(int steps);

        // Tags the game object by number (5: "MainCamera").
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetTagNumber(GameObject gameObject, int tag);

        // Takes the game object's transform away (destroyed).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RemoveTransform(GameObject gameObject);

        public static Transform Create(string name)
        {
            return TransformOf(CreateGameObject(name));
        }

        public static Transform Create(string name, Transform parent)
        {
            Transform transform = Create(name);
            transform.SetParent(parent, false);
            return transform;
        }

        // Gives the run a scene's default render settings (true) or none (false).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UseRenderSettings(bool use);

        // Gives the run a scene's default lightmap settings (true) or none (false).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UseLightmapSettings(bool use);

        // The line renderer's stored start and end colours as bytes: "r g b a|r g b a".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string LineColors(LineRenderer line);

        // The line renderer's point count and whether it counts as visible: "count visible".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string LineState(LineRenderer line);

        // The one-frame renderers queued for the camera (null: for every camera): "count layer
        // probeUsage own|none" of the last one; the list is cleared.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TakeFrameRenderers(Camera camera);

        // Forgets the pass Material.SetPass set up.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ForgetCurrentPass();

        public static string Text(float value)
        {
            return ((int)Math.Round(value * 1000.0)).ToString();
        }

        public static string Text(Vector2 v)
        {
            return "(" + Text(v.x) + " " + Text(v.y) + ")";
        }

        public static string Text(Vector3 v)
        {
            return "(" + Text(v.x) + " " + Text(v.y) + " " + Text(v.z) + ")";
        }

        public static string Text(Quaternion q)
        {
            // q and -q are one rotation: the sign is fixed by the first non-zero component.
            float sign = q.w != 0.0f ? Math.Sign(q.w)
                         : q.z != 0.0f ? Math.Sign(q.z)
                         : q.y != 0.0f ? Math.Sign(q.y)
                         : Math.Sign(q.x);
            return "(" + Text(q.x * sign) + " " + Text(q.y * sign) + " " + Text(q.z * sign) + " " +
                   Text(q.w * sign) + ")";
        }
    }
}
