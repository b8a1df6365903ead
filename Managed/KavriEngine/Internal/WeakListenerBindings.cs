using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavriEngine
{
    // Calls persistent event listeners: the handle holds a RuntimeMethodHandle[] of the target's
    // methods, each invoked in order with the arguments; one that throws is logged and the next
    // still runs.
    internal sealed class WeakListenerBindings
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void InvokeCallbacks(object inst, GCHandle gchandle, object[] parameters);
    }
}
