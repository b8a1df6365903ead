using System;
using KavriEngine;

namespace Boot
{
    // The first scene's script: says when it wakes and starts, and quits once started.
    public class Probe : MonoBehaviour
    {
        public static bool awake;

        void Awake()
        {
            awake = true;
            Debug.Log("boot Awake");
        }

        void Start()
        {
            Debug.Log("boot Start");
            Application.Quit();
        }
    }

    public static class Early
    {
        [RuntimeInitializeOnLoadMethod]
        static void First()
        {
            Debug.Log("boot run-on-load First, scene awake=" + Probe.awake);
        }

        [RuntimeInitializeOnLoadMethod]
        static void Throws()
        {
            throw new InvalidOperationException("boot failure at load");
        }

        public static void Unmarked()
        {
            Debug.Log("boot Unmarked");
        }
    }
}

public static class Late
{
    [RuntimeInitializeOnLoadMethod]
    static void Second()
    {
        Debug.Log("boot run-on-load Second");
    }
}
