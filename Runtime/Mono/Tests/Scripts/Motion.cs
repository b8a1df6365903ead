using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using KavriEngine;

namespace KavriTests
{
    // Calls into the test program (registered by the calls-by-name tests).
    public static class MotionHooks
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyReceiver();

        // Destroys the object at once, as DestroyImmediate does.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyAtOnce(KavriEngine.Object target);
    }

    // Methods that are not iterators: each destroys its own component, then returns an
    // enumerator, which must never run.
    public class SelfDestroyer : MonoBehaviour
    {
        protected IEnumerator Afterwards()
        {
            Journal.Add("SelfDestroyer.Afterwards runs");
            yield return null;
            Journal.Add("SelfDestroyer.Afterwards resumes");
        }

        protected IEnumerator DestroyAndReturn()
        {
            MotionHooks.DestroyAtOnce(this);
            return Afterwards();
        }

        private IEnumerator OnApplicationQuit() { return DestroyAndReturn(); }
    }

    public class SelfDestroyingStart : SelfDestroyer
    {
        private IEnumerator Start() { return DestroyAndReturn(); }
    }

    // Coroutines, calls by name and delayed calls; every step is written to the journal.
    public class Mover : Recorder
    {
        public Coroutine shared;

        private IEnumerator Seconds(float seconds)
        {
            Log("Seconds begins");
            yield return new WaitForSeconds(seconds);
            Log("Seconds resumes");
        }

        private IEnumerator Steps()
        {
            Log("Steps 1");
            yield return null;
            Log("Steps 2");
            yield return 42;
            Log("Steps 3");
        }

        private IEnumerator Fixed()
        {
            Log("Fixed begins");
            yield return new WaitForFixedUpdate();
            Log("Fixed resumes");
        }

        private IEnumerator EndOfFrame()
        {
            Log("EndOfFrame begins");
            yield return new WaitForEndOfFrame();
            Log("EndOfFrame resumes");
        }

        private IEnumerator Throws()
        {
            Log("Throws begins");
            throw new InvalidOperationException("coroutine failed");
        }

        private IEnumerator Finishes()
        {
            Log("Finishes");
            yield break;
        }

        private IEnumerator Count(int steps)
        {
            for (int i = 0; i < steps; ++i)
            {
                Log("Count " + i);
                yield return null;
            }
        }

        private IEnumerator Outer()
        {
            Log("Outer begins");
            yield return StartCoroutine(Inner());
            Log("Outer resumes");
        }

        private IEnumerator Inner()
        {
            Log("Inner 1");
            yield return null;
            Log("Inner 2");
        }

        private IEnumerator StartShared()
        {
            shared = StartCoroutine(Inner());
            yield break;
        }

        private IEnumerator WaitShared(string who)
        {
            Log(who + " waits");
            yield return shared;
            Log(who + " resumes");
        }

        private IEnumerator StopsItself()
        {
            Log("StopsItself 1");
            StopCoroutine("StopsItself");
            yield return null;
            Log("StopsItself 2");
        }

        private Coroutine selfHandle;

        private IEnumerator WaitsForItself()
        {
            yield return null;
            yield return selfHandle;
            Log("WaitsForItself resumes");
        }

        public void StartWaitingForItself()
        {
            selfHandle = StartCoroutine(WaitsForItself());
        }

        private IEnumerator Destroys()
        {
            yield return new WaitForSeconds(0.01f);
            Log("Destroys resumes");
        }

        // Enumerators written by hand: a value type (stepped in its box), a generic class over a
        // reference type (its code shared between such instances), and one whose Current throws.
        private struct CountingSteps : IEnumerator
        {
            private int m_Step;

            public bool MoveNext()
            {
                ++m_Step;
                Journal.Add("Mover.StructSteps " + m_Step);
                return m_Step < 3;
            }

            public object Current { get { return null; } }
            public void Reset() { m_Step = 0; }
        }

        private class NamedSteps<T> : IEnumerator
        {
            private readonly T m_Name;
            private int m_Step;

            public NamedSteps(T name) { m_Name = name; }

            public bool MoveNext()
            {
                ++m_Step;
                Journal.Add("Mover.GenericSteps " + m_Name + " " + m_Step);
                return m_Step < 2;
            }

            public object Current { get { return m_Name; } }
            public void Reset() { m_Step = 0; }
        }

        private class ThrowingCurrent : IEnumerator
        {
            public bool MoveNext() { return true; }
            public object Current { get { throw new InvalidOperationException("no current value"); } }
            public void Reset() { }
        }

        private IEnumerator StructSteps() { return new CountingSteps(); }
        private IEnumerator GenericSteps() { return new NamedSteps<string>("seven"); }
        private IEnumerator CurrentThrows() { return new ThrowingCurrent(); }

        private void Tick() { Log("Tick"); }
        private void CancelsItself() { Log("CancelsItself"); CancelInvoke("CancelsItself"); }
        private static void StaticTick() { Journal.Add("Mover.StaticTick"); }
        private void TickWith(int value) { Log("TickWith " + value); }

        private void TakeInt(int value) { Log("TakeInt " + value); }
        private void TakeFloat(float value) { Log("TakeFloat tenths " + (int)(value * 10)); }
        private void TakeString(string value) { Log("TakeString " + value); }
        private void TakeObject(object value) { Log("TakeObject " + value); }
        private void TakeMover(Mover value) { Log("TakeMover " + (value == this)); }
        private void NoParameters() { Log("NoParameters"); }
        private void TwoInts(int a, int b) { Log("TwoInts"); }
        private void DestroySelf() { Log("DestroySelf"); MotionHooks.DestroyReceiver(); }
    }

    // The coroutine benchmark: coroutines that yield null forever, and the same enumerators
    // stepped by a plain managed loop.
    public class Forever : MonoBehaviour
    {
        public IEnumerator Run()
        {
            while (true)
                yield return null;
        }

        private static IEnumerator[] s_Enumerators;

        public static void MakeEnumerators(int count)
        {
            Forever maker = new Forever();
            s_Enumerators = new IEnumerator[count];
            for (int i = 0; i < count; ++i)
                s_Enumerators[i] = maker.Run();
        }

        public static void StepEnumerators()
        {
            IEnumerator[] enumerators = s_Enumerators;
            for (int i = 0; i < enumerators.Length; ++i)
            {
                enumerators[i].MoveNext();
                object current = enumerators[i].Current;
                if (current != null)
                    return;
            }
        }
    }

    // A second receiver on the same game objects.
    public class Listener : Recorder
    {
        private void NoParameters() { Log("NoParameters"); }
        private void DestroySelf() { Log("DestroySelf"); }
    }

    public interface IMarker
    {
    }

    public class Marked : MonoBehaviour, IMarker
    {
    }

    public class DerivedMarked : Marked
    {
    }

    public class Unmarked : MonoBehaviour
    {
    }

    // A scriptable object counted by the creation tests.
    public class Preferences : ScriptableObject
    {
        public static int awakes;

        private void Awake() { ++awakes; }

        public static int Awakes() { return awakes; }
    }

    // Boxed arguments for calls by name.
    public static class Values
    {
        public static object Get(string name)
        {
            switch (name)
            {
                case "3.7f": return 3.7f;
                case "0.05f": return 0.05f;
                case "3.7": return 3.7;
                case "1": return 1;
                case "text": return "text";
                case "true": return true;
                default: return null;
            }
        }
    }

    public static class Lists
    {
        public static List<Component> MakeComponentList(int capacity)
        {
            List<Component> list = new List<Component>(capacity);
            for (int i = 0; i < capacity; ++i)
                list.Add(null);
            return list;
        }

        // "<count>/<items length>: <type names or null>".
        public static string Describe(List<Component> list)
        {
            System.Reflection.FieldInfo items = typeof(List<Component>).GetField("_items",
                System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.NonPublic);
            Component[] array = (Component[])items.GetValue(list);
            string[] names = new string[array.Length];
            for (int i = 0; i < array.Length; ++i)
                names[i] = array[i] == null ? "null" : array[i].GetType().Name;
            return list.Count + "/" + array.Length + ": " + String.Join(" ", names);
        }

        // The type names of an array of components.
        public static string Names(Array components)
        {
            string[] names = new string[components.Length];
            for (int i = 0; i < components.Length; ++i)
                names[i] = components.GetValue(i) == null ? "null" : components.GetValue(i).GetType().Name;
            return components.GetType().GetElementType().Name + "[" + String.Join(" ", names) + "]";
        }
    }
}
