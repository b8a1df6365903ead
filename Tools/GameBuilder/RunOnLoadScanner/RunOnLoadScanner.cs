// kavri-run-on-load-scanner: lists the methods marked to run when the game starts, and the script
// classes of the game's assemblies with the fields the player stores for them.
//   mono kavri-run-on-load-scanner.exe <assembly>...
// Prints one line per marked method, in the order the classes and methods are declared:
//   method <TAB> <argument index> <TAB> <namespace> <TAB> <class> <TAB> <method>
// (a nested class as "Outer/Inner", the form the runtime finds it by), and one line per fault:
//   error <TAB> <argument index> <TAB> <message>
// For every assembly after the first (the engine's), one line per class that derives from
// MonoBehaviour and per [Serializable] class or struct, each followed by its stored fields (base
// classes' first, in declaration order):
//   class <TAB> <argument index> <TAB> <namespace> <TAB> <class> <TAB> <kind>
//   field <TAB> <argument index> <TAB> <field> <TAB> <type>
// The kind is "behaviour", "abstract", "generic" or "data" (a [Serializable] class or struct);
// the type is written as the game builder's description names it ("int", "Vector3", "int[]",
// "class Leg", "script Game.Mover", "object Material" for another engine object; an enum as its
// underlying "int" or "byte").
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
            MethodInfo[] methods =
                type.GetMethods(BindingFlags.DeclaredOnly | BindingFlags.Public | BindingFlags.NonPublic |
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
                Console.WriteLine("method\t" + index + "\t" + (type.Namespace ?? "") + "\t" + className + "\t" +
                                  method.Name);
            }
        }
        if (index > 0)
        {
            foreach (Type type in types)
                ListClass(index, type);
        }
    }

    const string EngineNamespace = "KavriEngine";

    static bool IsEngineClass(Type type, string name)
    {
        return type != null && type.Namespace == EngineNamespace && type.Name == name;
    }

    static bool DerivesFrom(Type type, string name)
    {
        for (Type at = type.BaseType; at != null; at = at.BaseType)
        {
            if (IsEngineClass(at, name))
                return true;
        }
        return false;
    }

    static bool HasAttribute(MemberInfo member, string fullName)
    {
        foreach (CustomAttributeData attribute in CustomAttributeData.GetCustomAttributes(member))
        {
            if (attribute.Constructor.DeclaringType.FullName == fullName)
                return true;
        }
        return false;
    }

    static void ListClass(int index, Type type)
    {
        string kind;
        if (DerivesFrom(type, "MonoBehaviour"))
            kind = type.IsAbstract ? "abstract" : type.ContainsGenericParameters ? "generic" : "behaviour";
        else if (type.IsSerializable && !type.IsEnum && !type.IsInterface && !type.ContainsGenericParameters &&
                 !typeof(Delegate).IsAssignableFrom(type) && (type.IsClass || type.IsValueType))
            kind = "data";
        else
            return;
        Console.WriteLine("class\t" + index + "\t" + (type.Namespace ?? "") + "\t" + ClassName(type) + "\t" + kind);
        var chain = new List<Type>();
        for (Type at = type; at != null && at != typeof(object) && !IsEngineClass(at, "MonoBehaviour") &&
                             !IsEngineClass(at, "ScriptableObject");
             at = at.BaseType)
            chain.Insert(0, at);
        foreach (Type declaring in chain)
        {
            bool privateToo = HasAttribute(declaring, EngineNamespace + ".SerializePrivateVariables");
            FieldInfo[] fields = declaring.GetFields(BindingFlags.DeclaredOnly | BindingFlags.Public |
                                                     BindingFlags.NonPublic | BindingFlags.Instance);
            Array.Sort(fields, (a, b) => a.MetadataToken.CompareTo(b.MetadataToken));
            foreach (FieldInfo field in fields)
            {
                if (field.IsInitOnly || field.IsLiteral || field.IsNotSerialized || field.Name.Contains(".") ||
                    !(field.IsPublic || privateToo || HasAttribute(field, EngineNamespace + ".SerializeField")))
                    continue;
                string stored = StoredType(field.FieldType, true);
                if (stored != null)
                    Console.WriteLine("field\t" + index + "\t" + field.Name + "\t" + stored);
            }
        }
    }

    static readonly Dictionary<Type, string> Primitives = new Dictionary<Type, string> {
        {typeof(bool), "bool"},     {typeof(sbyte), "sbyte"}, {typeof(byte), "byte"},   {typeof(short), "short"},
        {typeof(ushort), "ushort"}, {typeof(char), "char"},   {typeof(int), "int"},     {typeof(uint), "uint"},
        {typeof(long), "long"},     {typeof(ulong), "ulong"}, {typeof(float), "float"}, {typeof(double), "double"},
        {typeof(string), "string"},
    };

    static readonly string[] EngineValues = {"Vector2", "Vector3",   "Vector4", "Quaternion",     "Rect",
                                             "Color",   "Color32",   "Matrix4x4", "Bounds",       "LayerMask",
                                             "AnimationCurve", "Gradient", "RectOffset", "GUIStyle"};

    // The type of a stored field as the description names it; null for a type the player does not
    // store (such a field is not stored at all).
    static string StoredType(Type type, bool arrayAllowed)
    {
        string name;
        if (Primitives.TryGetValue(type, out name))
            return name;
        if (type.IsEnum)
        {
            Type underlying = Enum.GetUnderlyingType(type);
            return underlying == typeof(int) ? "int" : underlying == typeof(byte) ? "byte" : null;
        }
        if (type.IsArray)
        {
            if (!arrayAllowed || type.GetArrayRank() != 1)
                return null;
            string element = StoredType(type.GetElementType(), false);
            return element == null ? null : element + "[]";
        }
        if (type.IsGenericType && type.GetGenericTypeDefinition() == typeof(List<>))
        {
            if (!arrayAllowed)
                return null;
            string element = StoredType(type.GetGenericArguments()[0], false);
            return element == null ? null : element + "[]";
        }
        if (type.Namespace == EngineNamespace && Array.IndexOf(EngineValues, type.Name) >= 0)
            return type.Name;
        if (IsEngineClass(type, "GameObject") || IsEngineClass(type, "Transform"))
            return type.Name;
        if (DerivesFrom(type, "MonoBehaviour"))
            return "script " + QualifiedName(type, ClassName(type));
        if (IsEngineClass(type, "Object") || DerivesFrom(type, "Object"))
            return "object " + type.Name;
        if (type.IsSerializable && type.Namespace != EngineNamespace && !type.IsPrimitive && !type.IsInterface &&
            !typeof(Delegate).IsAssignableFrom(type) && !type.ContainsGenericParameters &&
            type.Assembly != typeof(object).Assembly)
            return "class " + type.Name;
        return null;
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
