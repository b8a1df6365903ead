using System;
using System.Collections;
using System.Collections.Generic;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    public interface IWalkerMark
    {
    }

    // Coroutines, invokes and messages driven from script code, one frame per test method.
    public class Walker : MonoBehaviour, IWalkerMark
    {
        public static string log = "";
        public static Walker current;

        public static string Take()
        {
            string taken = log;
            log = "";
            return taken.Trim();
        }

        private IEnumerator Outer()
        {
            log += " outer";
            yield return StartCoroutine(Inner());
            log += " outer-resumes";
        }

        private IEnumerator Inner()
        {
            log += " inner";
            yield return null;
            log += " inner-ends";
        }

        public IEnumerator Forever(string name)
        {
            while (true)
            {
                log += " " + name;
                yield return null;
            }
        }

        private void Tick() { log += " tick"; }
        private void TakeInt(int value) { log += " int" + value; }
        private void Ping() { log += " ping:" + gameObject.name; }
    }

    public class Footnote : MonoBehaviour
    {
    }

    public class Notes : ScriptableObject
    {
        public static int awakes;
        private void Awake() { ++awakes; }
    }

    public static class MotionTests
    {
        static Walker s_Walker;
        static Coroutine s_Held;
        static IEnumerator s_Enumerator;

        static Walker MakeWalker(string name)
        {
            GameObject go = new GameObject(name);
            return go.AddComponent<Walker>();
        }

        public static string CoroutinesStart()
        {
            s_Walker = MakeWalker("Walker");
            s_Walker.StartCoroutine("Outer");
            s_Held = s_Walker.StartCoroutine(s_Walker.Forever("held"));
            s_Enumerator = s_Walker.Forever("enumerator");
            s_Walker.StartCoroutine(s_Enumerator);
            s_Walker.StartCoroutine(s_Walker.Forever("other"));
            return Walker.Take() + "|" + (s_Held != null);
        }

        public static string CoroutinesStep()
        {
            return Walker.Take();
        }

        public static string CoroutinesStopSome()
        {
            string seen = Walker.Take();
            s_Walker.StopCoroutine(s_Held);
            s_Walker.StopCoroutine(s_Enumerator);
            return seen;
        }

        public static string CoroutinesStopAll()
        {
            string seen = Walker.Take();
            s_Walker.StopAllCoroutines();
            s_Held = null;
            GC.Collect();
            GC.WaitForPendingFinalizers();
            return seen;
        }

        public static string CoroutinesAfterStop()
        {
            string seen = Walker.Take();
            Object.DestroyImmediate(s_Walker.gameObject);
            return "[" + seen + "]";
        }

        public static string CoroutineArgumentChecks()
        {
            Walker walker = MakeWalker("Checks");
            string seen = "";
            try { walker.StartCoroutine((IEnumerator)null); }
            catch (Exception e) { seen += e.GetType().Name + ":" + e.Message + "|"; }
            try { walker.StopCoroutine((Coroutine)null); }
            catch (Exception e) { seen += e.GetType().Name + ":" + e.Message + "|"; }
            walker.gameObject.SetActive(false);
            seen += (walker.StartCoroutine(walker.Forever("inactive")) == null) + "|";
            Object.DestroyImmediate(walker.gameObject);
            // The enumerator is checked before self.
            try { walker.StartCoroutine((IEnumerator)null); }
            catch (Exception e) { seen += e.GetType().Name + ":" + e.Message + "|"; }
            try { walker.StartCoroutine(walker.Forever("destroyed")); }
            catch (Exception e) { seen += e.GetType().Name; }
            return seen;
        }

        public static string InvokeStart()
        {
            s_Walker = MakeWalker("Invoker");
            s_Walker.InvokeRepeating("Tick", 0.0f, 0.0f);
            string seen = s_Walker.IsInvoking("Tick") + " " + s_Walker.IsInvoking("tick") + " " + s_Walker.IsInvoking();
            try { s_Walker.InvokeRepeating("Tick", 0.0f, 0.000001f); }
            catch (Exception e) { seen += "|" + e.GetType().FullName + ": " + e.Message; }
            return seen;
        }

        public static string InvokeAfter()
        {
            string seen = Walker.Take() + " " + s_Walker.IsInvoking();
            s_Walker.Invoke("Tick", 10.0f);
            s_Walker.CancelInvoke("Tick");
            seen += " " + s_Walker.IsInvoking();
            Object.DestroyImmediate(s_Walker.gameObject);
            return seen;
        }

        public static string Messages()
        {
            Walker root = MakeWalker("Root");
            Walker child = MakeWalker("Child");
            Scene.TransformOf(child.gameObject).SetParent(Scene.TransformOf(root.gameObject), false);
            child.SendMessage("TakeInt", 3.7);
            root.BroadcastMessage("Ping");
            child.SendMessageUpwards("Ping", SendMessageOptions.DontRequireReceiver);
            root.gameObject.SendMessage("Nobody", null, SendMessageOptions.RequireReceiver);
            Object.DestroyImmediate(root.gameObject);
            return Walker.Take();
        }

        public static string Components()
        {
            Walker root = MakeWalker("Root");
            GameObject child = new GameObject("Child", typeof(Footnote));
            child.AddComponent("Walker");
            Scene.TransformOf(child).SetParent(Scene.TransformOf(root.gameObject), false);
            child.SetActive(false);
            string seen = (root.GetComponent<IWalkerMark>() == (IWalkerMark)root) + " " +
                          root.GetComponents<Walker>().Length + " " + root.GetComponentsInChildren<Walker>().Length +
                          " " + root.GetComponentsInChildren<Walker>(true).Length + " " +
                          (child.GetComponentInParent(typeof(Walker)) == null) + " " +
                          child.GetComponentsInParent<IWalkerMark>(true).Length;
            List<Component> found = new List<Component>();
            child.GetComponents(typeof(MonoBehaviour), found);
            seen += " " + found.Count;
            try { root.gameObject.GetComponent((Type)null); }
            catch (Exception e) { seen += "|" + e.GetType().Name + ": " + e.Message; }
            seen += "|" + new GameObject().name + "|" + (child.AddComponent("NoSuchComponent") == null);
            Object.DestroyImmediate(root.gameObject);
            return seen;
        }

        public static string ScriptableObjects()
        {
            int before = Notes.awakes;
            Notes created = ScriptableObject.CreateInstance<Notes>();
            Notes byName = (Notes)ScriptableObject.CreateInstance("Notes");
            Notes made = new Notes();
            string seen = (Notes.awakes - before) + " " + (created != null) + " " + (byName != null) + " " +
                          (made.GetInstanceID() != 0);
            Object.DestroyImmediate(created);
            Object.DestroyImmediate(byName);
            Object.DestroyImmediate(made);
            return seen;
        }
    }
}
