// Managed code for the crash handler's tests: a native crash below a managed frame, and a null
// reference that the runtime must turn into an ordinary managed exception.
using System;
using System.Runtime.CompilerServices;

public static class CrashScripts
{
    class Holder
    {
        public int value = 1;
    }

    static Holder s_Nothing = null;

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void CrashNatively();

    [MethodImpl(MethodImplOptions.NoInlining)]
    public static void CrashInsideManagedCall()
    {
        CrashNatively();
    }

    public static int CatchNullReference()
    {
        try
        {
            return s_Nothing.value;
        }
        catch (NullReferenceException)
        {
            return 42;
        }
    }
}
