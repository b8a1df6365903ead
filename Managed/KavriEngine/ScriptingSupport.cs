using System;
using System.Collections.Generic;
using System.Reflection;

namespace KavriEngine
{
    // The immediate-mode GUI's begin and end around each OnGUI call.
    public static class GUIUtility
    {
        internal static void BeginGUI(int skinMode, int instanceID, int useGUILayout)
        {
        }

        internal static void EndGUI(int layoutType)
        {
        }

        // True when the exception is the GUI's own way out and has been dealt with.
        internal static bool EndGUIFromException(Exception exception)
        {
            return false;
        }
    }

    public static class GUI
    {
        internal static void CallWindowDelegate(Delegate function, int id, int instanceID)
        {
        }
    }

    internal static class SendMouseEvents
    {
        internal static void DoSendMouseEvents(int skipRTCameras)
        {
        }
    }

    // Calls a script method by name when the engine cannot fit the argument itself.
    internal static class SetupCoroutine
    {
        private const BindingFlags kAnyInstance = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;
        private const BindingFlags kAnyStatic = BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic;

        internal static object InvokeMember(object behaviour, string name, object variable)
        {
            object[] arguments = variable != null ? new object[] { variable } : null;
            return behaviour.GetType().InvokeMember(name, BindingFlags.InvokeMethod | kAnyInstance, null, behaviour, arguments, null, null, null);
        }

        internal static object InvokeStatic(Type type, string name, object variable)
        {
            object[] arguments = variable != null ? new object[] { variable } : null;
            return type.InvokeMember(name, BindingFlags.InvokeMethod | kAnyStatic, null, null, arguments, null, null, null);
        }
    }

    // Component rules and flags that the engine reads from script classes.
    internal static class AttributeHelperEngine
    {
        // The types of every RequireComponent of the class and its base classes (the class's own
        // first), or null when there are none.
        internal static Type[] GetRequiredComponents(Type klass)
        {
            List<Type> required = null;
            for (Type type = klass; type != null && type != typeof(MonoBehaviour); type = type.BaseType)
            {
                foreach (RequireComponent attribute in type.GetCustomAttributes(typeof(RequireComponent), false))
                {
                    foreach (Type requiredType in new Type[] { attribute.m_Type0, attribute.m_Type1, attribute.m_Type2 })
                    {
                        if (requiredType == null)
                            continue;
                        if (required == null)
                            required = new List<Type>();
                        required.Add(requiredType);
                    }
                }
            }
            return required != null ? required.ToArray() : null;
        }

        internal static Type GetParentTypeDisallowingMultipleInclusion(Type type)
        {
            return null;
        }

        internal static bool CheckIsEditorScript(Type klass)
        {
            return false;
        }
    }
}
