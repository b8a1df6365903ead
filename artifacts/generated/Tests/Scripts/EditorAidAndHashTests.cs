using System;
using System.Globalization;
using System.Reflection;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // The small areas the player binds without an engine of their own: gizmos (nothing drawn),
    // light probe groups (no positions), the 128-bit hash's text form, the global event queue,
    // and whether a camera renders in stereo.
    public static class EditorAidAndHashTests
    {
        static string C(Color c)
        {
            return string.Format(CultureInfo.InvariantCulture, "({0} {1} {2} {3})", c.r, c.g, c.b, c.a);
        }

        // Every drawing call runs without effect; colour and matrix read their fixed values after
        // being set.
        public static string GizmosDrawNothingAndKeepNothing()
        {
            Gizmos.color = Color.red;
            Gizmos.matrix = Matrix4x4.TRS(new Vector3(1, 2, 3), Quaternion.identity, Vector3.one);
            Gizmos.DrawLine(Vector3.zero, Vector3.one);
            Gizmos.DrawWireSphere(Vector3.zero, 1);
            Gizmos.DrawSphere(Vector3.zero, 1);
            Gizmos.DrawWireCube(Vector3.zero, Vector3.one);
            Gizmos.DrawCube(Vector3.zero, Vector3.one);
            Gizmos.DrawMesh(null, Vector3.zero);
            Gizmos.DrawWireMesh(null, Vector3.zero, Quaternion.identity, Vector3.one);
            Gizmos.DrawIcon(Vector3.zero, null);
            Gizmos.DrawGUITexture(new Rect(0, 0, 10, 10), null);
            Gizmos.DrawFrustum(Vector3.zero, 60, 100, 0.3f, 1.5f);
            return C(Gizmos.color) + " " + (Gizmos.matrix == Matrix4x4.identity);
        }

        // A group reports no positions, a new array each time, whatever was set.
        public static string LightProbeGroupHasNoPositions()
        {
            LightProbeGroup group = Scene.CreateGameObject("Probes").AddComponent<LightProbeGroup>();
            group.probePositions = new Vector3[] { Vector3.one, Vector3.zero };
            Vector3[] first = group.probePositions;
            string text = first.Length + " " + ReferenceEquals(first, group.probePositions);
            Object.DestroyImmediate(group.gameObject);
            return text;
        }

        // The words' bytes in order, low byte first, as lower-case digits; parsing gives the same
        // hash back, and stops at the first character that is not a digit.
        public static string HashTextRoundTrips()
        {
            Hash128 hash = new Hash128(0x04030201u, 0x0c0b0a09u, 0xdeadbeefu, 0x000000ffu);
            string text = hash.ToString();
            Hash128 parsed = Hash128.Parse(text);
            Hash128 partial = Hash128.Parse("ABCDzz");
            return text + " " + (parsed == hash) + " " + parsed.isValid + " " + partial + " " +
                   Hash128.Parse(null).isValid + " " + new Hash128().isValid;
        }

        public static string GlobalEventQueueIsZero()
        {
            Type system = typeof(Object).Assembly.GetType("KavriEngine.KavriEventQueueSystem");
            MethodInfo method = system.GetMethod("GetGlobalEventQueue", BindingFlags.Static | BindingFlags.NonPublic);
            return ((IntPtr)method.Invoke(null, null) == IntPtr.Zero).ToString();
        }

        // A camera renders both eyes only on a stereo screen and without a target texture.
        public static string CameraStereoFollowsTheScreenAndTarget()
        {
            Camera camera = Scene.CreateGameObject("Eyes").AddComponent<Camera>();
            string text = camera.stereoEnabled.ToString();
            camera.targetTexture = new RenderTexture(16, 16, 0);
            text += " " + camera.stereoEnabled;
            Object.DestroyImmediate(camera.gameObject);
            return text;
        }
    }
}
