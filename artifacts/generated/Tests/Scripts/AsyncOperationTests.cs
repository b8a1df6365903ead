using System.Collections;
using System.Runtime.CompilerServices;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Operations of the preload queue that the native test holds back until it lets them finish.
    public static class HeldOperations
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AsyncOperation Start();
    }

    public class Loader : MonoBehaviour
    {
        public static string log = "";

        public static string Take()
        {
            string taken = log;
            log = "";
            return taken.Trim();
        }

        public IEnumerator WaitFor(AsyncOperation operation, string name)
        {
            log += " " + name + "-waits";
            yield return operation;
            log += " " + name + "-resumes:" + Describe(operation);
        }

        static string Describe(AsyncOperation operation)
        {
            try
            {
                return operation.isDone ? "done" : "running";
            }
            catch (System.NullReferenceException exception)
            {
                return exception.Message;
            }
        }
    }

    // Coroutines that yield operations; each method runs in a frame of its own, and the native
    // test completes the held operations between them.
    public static class AsyncOperationTests
    {
        static AsyncOperation s_Waited;
        static AsyncOperation s_Abandoned;
        static GameObject s_GameObject;

        static string State(AsyncOperation operation)
        {
            return operation.isDone + ":" + Scene.Text(operation.progress);
        }

        public static string Start()
        {
            s_Waited = HeldOperations.Start();
            s_Abandoned = HeldOperations.Start();
            s_GameObject = new GameObject("Loaders");
            Loader loader = s_GameObject.AddComponent<Loader>();
            Loader stopped = s_GameObject.AddComponent<Loader>();
            loader.StartCoroutine(loader.WaitFor(s_Waited, "first"));
            // One coroutine per operation: the second is told so and goes on next frame.
            loader.StartCoroutine(loader.WaitFor(s_Waited, "second"));
            stopped.StartCoroutine(stopped.WaitFor(s_Abandoned, "stopped"));
            stopped.StopAllCoroutines();
            return Loader.Take() + "|" + State(s_Waited);
        }

        public static string NextFrame()
        {
            return Loader.Take() + "|" + State(s_Waited);
        }

        public static string AfterCompletion()
        {
            string text = Loader.Take() + "|" + State(s_Waited) + " " + State(s_Abandoned);
            Object.DestroyImmediate(s_GameObject);
            s_Waited = null;
            s_Abandoned = null;
            return text;
        }

        // A finished operation, and a managed object without a native operation, resume next frame.
        public static string DoneOrEmpty()
        {
            s_GameObject = new GameObject("Loaders");
            Loader loader = s_GameObject.AddComponent<Loader>();
            loader.StartCoroutine(loader.WaitFor(Resources.LoadAsync("Nothing/Here"), "done"));
            loader.StartCoroutine(loader.WaitFor(new AsyncOperation(), "empty"));
            return Loader.Take();
        }

        public static string Journal()
        {
            return Loader.Take();
        }

        public static string DoneOrEmptyEnd()
        {
            Object.DestroyImmediate(s_GameObject);
            return Loader.Take();
        }
    }
}
