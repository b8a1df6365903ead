using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using KavriEngine;

namespace KavriTests
{
    // What the scripts did, as "Class.Callback" lines, for the native tests to read and clear.
    public static class Journal
    {
        private static readonly List<string> s_Entries = new List<string>();

        public static void Add(string entry)
        {
            s_Entries.Add(entry);
        }

        public static string Take()
        {
            string text = String.Join("\n", s_Entries.ToArray());
            s_Entries.Clear();
            return text;
        }
    }

    // Calls into the test program (registered by it as internal calls).
    public static class TestHooks
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyVictim();
    }

    // Writes every lifecycle callback it receives to the journal under its class name.
    public class Recorder : MonoBehaviour
    {
        protected void Log(string callback)
        {
            Journal.Add(GetType().Name + "." + callback);
        }

        private void Awake() { Log("Awake"); }
        private void OnEnable() { Log("OnEnable"); }
        private void Start() { Log("Start"); }
        private void FixedUpdate() { Log("FixedUpdate"); }
        private void Update() { Log("Update"); }
        private void LateUpdate() { Log("LateUpdate"); }
        private void OnDisable() { Log("OnDisable"); }
        private void OnDestroy() { Log("OnDestroy"); }
    }

    // The same recorder under names that the tests give different execution orders.
    public class Early : Recorder
    {
    }

    // "OnRenderObject", logged as each camera runs it after it has rendered.
    public class RenderObjectLogger : Recorder
    {
        private void OnRenderObject() { Log("OnRenderObject"); }
    }

    // Image filters: "OnRenderImage" logged with whether each texture was given.
    public class PlainFilter : Recorder
    {
        private void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            Log("OnRenderImage " + (source == null ? "null" : "texture") + " " +
                (destination == null ? "null" : "texture"));
        }
    }

    public class OpaqueFilter : Recorder
    {
        [ImageEffectOpaque]
        private void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            Log("OnRenderImage");
        }
    }

    public class LdrFilter : Recorder
    {
        [ImageEffectTransformsToLDR]
        private void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            Log("OnRenderImage");
        }
    }

    public class Middle : Recorder
    {
    }

    public class Late : Recorder
    {
    }

    public class AwakeThrows : Recorder
    {
        private void Awake()
        {
            Log("Awake");
            throw new InvalidOperationException("Awake failed");
        }
    }

    public class UpdateThrows : Recorder
    {
        private void Update()
        {
            Log("Update");
            throw new InvalidOperationException("Update failed");
        }
    }

    public class StartCoroutine : Recorder
    {
        private IEnumerator Start()
        {
            Log("Start begins");
            yield return null;
            Log("Start resumes");
        }
    }

    // Destroys the test's victim component from its Update.
    public class Destroyer : Recorder
    {
        private void Update()
        {
            Log("Update");
            TestHooks.DestroyVictim();
        }
    }

    public class Animated : Recorder
    {
        private void OnDidApplyAnimationProperties() { Log("OnDidApplyAnimationProperties"); }
    }

    public class MessageReceiver : Recorder
    {
        private void OnTriggerEnter(Component other) { Log("OnTriggerEnter"); }
        private void OnWillRenderObject() { Log("OnWillRenderObject"); }
        private void OnApplicationQuit() { Log("OnApplicationQuit"); }
        private void OnLevelWasLoaded(int level) { Log("OnLevelWasLoaded " + level); }
        private void OnApplicationPause(bool paused) { Log("OnApplicationPause " + paused); }
    }

    // Script-kind errors.
    public class UpdateWithParameter : MonoBehaviour
    {
        private void Update(int frames) { }
    }

    public class UpdateCoroutine : MonoBehaviour
    {
        private IEnumerator Update()
        {
            yield return null;
        }
    }

    public class WrongMessageParameter : MonoBehaviour
    {
        private void OnLevelWasLoaded(string level) { }
    }

    // Classes that cannot be scripts.
    public abstract class AbstractScript : MonoBehaviour
    {
    }

    public class GenericScript<T> : MonoBehaviour
    {
    }

    public class NotAScript
    {
    }

    public class ConstructorThrows : MonoBehaviour
    {
        public ConstructorThrows()
        {
            throw new InvalidOperationException("constructor failed");
        }
    }

    public class Settings : ScriptableObject
    {
        private void Awake() { Journal.Add("Settings.Awake"); }
        private void OnEnable() { Journal.Add("Settings.OnEnable"); }
        private void OnDisable() { Journal.Add("Settings.OnDisable"); }
        private void OnDestroy() { Journal.Add("Settings.OnDestroy"); }
    }

    // Holds engine objects where only the managed heap sees them: in a field the serializer
    // leaves out and in a static.
    public class AssetHolder : MonoBehaviour
    {
        [NonSerialized] public KavriEngine.Object held;
        public static KavriEngine.Object s_Held;

        public void Hold(KavriEngine.Object asset) { held = asset; }
        public static void HoldStatic(KavriEngine.Object asset) { s_Held = asset; }
    }

    // One Update call per component for the frame benchmark.
    public class Ticker : MonoBehaviour
    {
        public static int ticks;

        private void Update()
        {
            ++ticks;
        }
    }
}
