using System;
using System.Reflection;
using System.Runtime.CompilerServices;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // The host services every binding uses, reached through test-only internal calls.
    public static class Services
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string Echo(string text);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsNull(string text);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string InvalidUtf8(bool withLength);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Raise(int kind, string text);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int CopyObjects(Object[] target, Object[] source, int start);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int InstanceIDOf(Object target);
    }

    public static class ServiceTests
    {
        public static string Strings()
        {
            string nonAscii = "Grüße ☃ 名前 😀";
            string longAscii = new string('a', 256) + new string('b', 44);
            return "[" + Services.Echo(null) + "] " + Services.IsNull(null) + " " + Services.IsNull("") + " [" +
                   Services.Echo("") + "] " + (Services.Echo(nonAscii) == nonAscii) + " " +
                   (Services.Echo(longAscii) == longAscii) + " " +
                   (Services.Echo(new string('é', 300)) == new string('é', 300)) + " [" + Services.Echo("cut\0here") +
                   "] [" + Services.Echo("é\0here") + "]";
        }

        public static string InvalidUtf8()
        {
            string plain = Services.InvalidUtf8(false);
            string sized = Services.InvalidUtf8(true);
            return (plain == null ? "null" : "[" + plain + "]") + " " + (sized == null ? "null" : "[" + sized + "]");
        }

        public static string RaiseNull() { Services.Raise(0, "Object %s is gone"); return "returned"; }
        public static string RaiseArgument() { Services.Raise(1, "bad %s"); return "returned"; }
        public static string RaiseOutOfRange() { Services.Raise(2, "index %s"); return "returned"; }
        public static string RaiseFormatted() { Services.Raise(3, "engine says %s"); return "returned"; }
        public static string RaiseSecurity() { Services.Raise(4, "denied %s"); return "returned"; }
        public static string RaiseIfNull() { Services.Raise(5, ""); return "returned"; }
        public static string RaiseNullObject() { Services.Raise(6, ""); return "returned"; }
        public static string RaiseIfNotNull() { Services.Raise(7, ""); return "returned"; }

        public static string RaiseLongMessage()
        {
            try
            {
                Services.Raise(0, new string('m', 6000));
            }
            catch (NullReferenceException e)
            {
                return e.Message.Length.ToString();
            }
            return "returned";
        }

        // The raised exception unwinds through the native frame: a managed catch sees it and the
        // program goes on.
        public static string CaughtAndContinued()
        {
            int caught = 0;
            for (int i = 0; i < 3; ++i)
            {
                try
                {
                    Services.Raise(3, "again");
                }
                catch (KavriException)
                {
                    ++caught;
                }
            }
            return caught.ToString();
        }

        public static string CopyObjects()
        {
            GameObject a = Scene.CreateGameObject("a");
            GameObject b = Scene.CreateGameObject("b");
            GameObject filler = Scene.CreateGameObject("filler");
            Object[] wide = { filler, filler, filler, filler, filler };
            int copied = Services.CopyObjects(wide, new Object[] { a, b }, 0);
            string seen = copied + ":" + Describe(wide);
            Object[] exact = { filler, filler };
            Services.CopyObjects(exact, new Object[] { b, a }, 0);
            seen += " " + Describe(exact);
            Object[] offset = { filler, filler, filler, filler };
            Services.CopyObjects(offset, new Object[] { a }, 1);
            seen += " " + Describe(offset);
            seen += " " + Services.InstanceIDOf(null) + " " + (Services.InstanceIDOf(a) == a.GetInstanceID());
            Object.DestroyImmediate(a);
            Object.DestroyImmediate(b);
            Object.DestroyImmediate(filler);
            return seen;
        }

        static string Describe(Object[] objects)
        {
            string text = "";
            foreach (Object o in objects)
                text += (text.Length == 0 ? "" : ",") + ((object)o == null ? "-" : o.name);
            return text;
        }
    }

    // Every internal-call method the engine assembly declares, as "Namespace.Class::Method", one a
    // line (nested classes joined with '/').
    public static class InternalCallInventory
    {
        public static string List()
        {
            System.Text.StringBuilder list = new System.Text.StringBuilder();
            BindingFlags all = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Static |
                               BindingFlags.Instance | BindingFlags.DeclaredOnly;
            foreach (Type type in typeof(KavriEngine.Object).Assembly.GetTypes())
            {
                string typeName = type.FullName.Replace('+', '/');
                foreach (MethodInfo method in type.GetMethods(all))
                {
                    if ((method.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) != 0)
                        list.Append(typeName).Append("::").Append(method.Name).Append('\n');
                }
                foreach (ConstructorInfo constructor in type.GetConstructors(all))
                {
                    if ((constructor.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) != 0)
                        list.Append(typeName).Append("::").Append(constructor.Name).Append('\n');
                }
            }
            return list.ToString();
        }
    }
}
