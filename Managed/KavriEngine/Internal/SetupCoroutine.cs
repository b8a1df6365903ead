using System;
using System.Reflection;

namespace KavriEngine
{
    // Calls a script method by name when the engine cannot fit the argument itself.
    internal static class SetupCoroutine
    {
        private const BindingFlags kAnyInstance = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;
        private const BindingFlags kAnyStatic = BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic;

        internal static object InvokeMember(object behaviour, string name, object variable)
        {
            object[] arguments = variable != null ? new object[] { variable } : null;
            return behaviour.GetType().InvokeMember(name, BindingFlags.InvokeMethod | kAnyInstance, null, behaviour,
                                                    arguments, null, null, null);
        }

        internal static object InvokeStatic(Type type, string name, object variable)
        {
            object[] arguments = variable != null ? new object[] { variable } : null;
            return type.InvokeMember(name, BindingFlags.InvokeMethod | kAnyStatic, null, null, arguments,
                                     null, null, null);
        }
    }
}
