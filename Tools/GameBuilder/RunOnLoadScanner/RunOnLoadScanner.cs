// kavri-run-on-load-scanner: lists the methods marked to run when the game starts.
//   mono kavri-run-on-load-scanner.exe <assembly>...
// Prints one line per marked method, in the order the classes and methods are declared:
//   method <TAB> <argument index> <TAB> <namespace> <TAB> <class> <TAB> <method>
// (a nested class as "Outer/Inner", the form the runtime finds it by), and one line per fault:
//   error <TAB> <argument index> <TAB> <message>
// Exit codes: 0 listed (faults included), 2 wrong usage.
using System;
using System.Collections.Generic;
using System.Reflection;

static class RunOnLoadScanner
{
    const string AttributeName = "KavriEngine.RuntimeInitializeOnLoadMethodAttribute";

    static int Main(string[] arguments)
    {
        if (arguments.Length == 0)
        {
            Console.Error.WriteLine("usage: kavri-run-on-load-scanner <assembly>...");
            return 2;
        }
        for (int index = 0; index < arguments.Length; ++index)
            Scan(index, arguments[index]);
        return 0;
    }

    static void Scan(int index, string path)
    {
        Type[] types;
        try
        {
            types = Assembly.LoadFrom(path).GetTypes();
        }
        catch (ReflectionTypeLoadException exception)
        {
            Fault(index, "cannot read its classes: " + exception.LoaderExceptions[0].Message);
            return;
        }
        catch (Exception exception)
        {
            Fault(index, "cannot be loaded: " + exception.Message);
            return;
        }
        Array.Sort(types, (a, b) => a.MetadataToken.CompareTo(b.MetadataToken));
        foreach (Type type in types)
        {
            MethodInfo[] methods = type.GetMethods(BindingFlags.DeclaredOnly | BindingFlags.Public | BindingFlags.NonPublic |
                                                   BindingFlags.Static | BindingFlags.Instance);
            Array.Sort(methods, (a, b) => a.MetadataToken.CompareTo(b.MetadataToken));
            foreach (MethodInfo method in methods)
            {
                if (!IsMarked(method))
                    continue;
                string className = ClassName(type);
                if (!method.IsStatic || method.GetParameters().Length != 0 || method.ContainsGenericParameters ||
                    type.ContainsGenericParameters)
                {
                    Fault(index, QualifiedName(type, className) + "." + method.Name +
                                     ": a run-on-load method must be static, not generic, and take no arguments");
                    continue;
                }
                Console.WriteLine("method\t" + index + "\t" + (type.Namespace ?? "") + "\t" + className + "\t" + method.Name);
            }
        }
    }

    static bool IsMarked(MethodInfo method)
    {
        foreach (CustomAttributeData attribute in CustomAttributeData.GetCustomAttributes(method))
        {
            if (attribute.Constructor.DeclaringType.FullName == AttributeName)
                return true;
        }
        return false;
    }

    // The class name without its namespace; a nested class follows its enclosing ones after "/".
    static string ClassName(Type type)
    {
        return type.DeclaringType == null ? type.Name : ClassName(type.DeclaringType) + "/" + type.Name;
    }

    static string QualifiedName(Type type, string className)
    {
        return string.IsNullOrEmpty(type.Namespace) ? className : type.Namespace + "." + className;
    }

    static void Fault(int index, string message)
    {
        Console.WriteLine("error\t" + index + "\t" + message.Replace('\n', ' ').Replace('\t', ' '));
    }
}
