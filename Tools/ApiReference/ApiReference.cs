// kavri-api-reference: the scripting API reference for game makers, as one Markdown page.
//   mono kavri-api-reference.exe <KavriEngine.dll> <KavriEngine.xml> <output.md>
// Lists every public type of the assembly by namespace and name, with its one-line summary from
// the documentation file, then its public constructors, fields, properties, events and methods,
// each with its C# signature and summary. The summary is the documentation's <summary> text on one
// line (references written as the names they point to). Exit codes: 0 written, 1 a fault (one line
// on standard error), 2 wrong usage.
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Text;
using System.Text.RegularExpressions;
using System.Xml;

static class ApiReference
{
    const BindingFlags Declared =
        BindingFlags.Public | BindingFlags.Instance | BindingFlags.Static | BindingFlags.DeclaredOnly;

    static int Main(string[] arguments)
    {
        if (arguments.Length != 3)
        {
            Console.Error.WriteLine("usage: kavri-api-reference <KavriEngine.dll> <KavriEngine.xml> <output.md>");
            return 2;
        }
        try
        {
            Assembly assembly = Assembly.LoadFrom(arguments[0]);
            Dictionary<string, string> summaries = ReadSummaries(arguments[1]);
            string page = Page(assembly, summaries);
            string temporary = arguments[2] + ".writing";
            File.WriteAllText(temporary, page, new UTF8Encoding(false));
            if (File.Exists(arguments[2]))
                File.Delete(arguments[2]);
            File.Move(temporary, arguments[2]);
            return 0;
        }
        catch (Exception e)
        {
            Console.Error.WriteLine("kavri-api-reference: " + e.Message);
            return 1;
        }
    }

    // Member ID ("T:KavriEngine.Vector3") to its summary on one line.
    static Dictionary<string, string> ReadSummaries(string path)
    {
        var summaries = new Dictionary<string, string>();
        var document = new XmlDocument();
        document.Load(path);
        foreach (XmlNode member in document.SelectNodes("/doc/members/member"))
        {
            XmlNode summary = member.SelectSingleNode("summary");
            if (summary != null)
                summaries[member.Attributes["name"].Value] = OneLine(summary);
        }
        return summaries;
    }

    static string OneLine(XmlNode summary)
    {
        var text = new StringBuilder();
        foreach (XmlNode node in summary.ChildNodes)
        {
            XmlAttribute attribute = null;
            if (node.NodeType == XmlNodeType.Element && node.Attributes != null)
                attribute = node.Attributes["cref"] ?? node.Attributes["langword"] ?? node.Attributes["name"];
            if (attribute != null)
                text.Append('`').Append(ShortReference(attribute.Value)).Append('`');
            else
                text.Append(node.InnerText);
        }
        string line = Regex.Replace(text.ToString(), @"\s+", " ").Trim();
        return line.Replace("|", "\\|");
    }

    // "P:KavriEngine.Animation.clip" as "Animation.clip"; "M:KavriEngine.X.Y(System.Int32)" as "X.Y".
    static string ShortReference(string reference)
    {
        string name = reference.Length > 2 && reference[1] == ':' ? reference.Substring(2) : reference;
        int parenthesis = name.IndexOf('(');
        if (parenthesis >= 0)
            name = name.Substring(0, parenthesis);
        if (name.StartsWith("KavriEngine."))
            name = name.Substring("KavriEngine.".Length);
        return name.Replace("#ctor", "constructor");
    }

    static string Page(Assembly assembly, Dictionary<string, string> summaries)
    {
        Type[] types = assembly.GetExportedTypes()
                           .OrderBy(t => t.Namespace ?? "", StringComparer.Ordinal)
                           .ThenBy(t => DisplayName(t), StringComparer.Ordinal)
                           .ToArray();
        var page = new StringBuilder();
        page.Append("# Scripting API reference\n\n");
        page.Append("Every public type of `KavriEngine.dll`, the assembly game scripts are written against,\n");
        page.Append("with its public members, their C# signatures and one-line summaries. Generated from the\n");
        page.Append("`///` comments of `Managed/` by `kavri-api-reference` (Tools/ApiReference) with every\n");
        page.Append("build (target `KavriScriptingApiReference`).\n");
        foreach (IGrouping<string, Type> space in types.GroupBy(t => t.Namespace ?? ""))
        {
            page.Append("\n## Namespace ").Append(space.Key).Append("\n\n| Type | Summary |\n|---|---|\n");
            foreach (Type type in space)
                page.Append("| [").Append(DisplayName(type)).Append("](#").Append(Anchor(type)).Append(") | ")
                    .Append(Summary(summaries, "T:" + IdName(type))).Append(" |\n");
        }
        foreach (Type type in types)
            AppendType(page, type, summaries);
        return page.ToString();
    }

    static string Anchor(Type type)
    {
        string heading = Kind(type) + " " + FullDisplayName(type);
        return Regex.Replace(heading.ToLowerInvariant(), @"[^a-z0-9 _-]", "").Replace(' ', '-');
    }

    static string Summary(Dictionary<string, string> summaries, string id)
    {
        string summary;
        return summaries.TryGetValue(id, out summary) ? summary : "";
    }

    static void AppendType(StringBuilder page, Type type, Dictionary<string, string> summaries)
    {
        page.Append("\n### ").Append(Kind(type)).Append(' ').Append(FullDisplayName(type)).Append("\n\n");
        string summary = Summary(summaries, "T:" + IdName(type));
        if (summary.Length > 0)
            page.Append(summary).Append("\n\n");
        page.Append("`").Append(TypeDeclaration(type)).Append("`\n");
        if (type.IsEnum)
        {
            page.Append("\n| Value | Summary |\n|---|---|\n");
            foreach (FieldInfo field in type.GetFields(BindingFlags.Public | BindingFlags.Static))
                page.Append("| `").Append(field.Name).Append(" = ")
                    .Append(Convert.ToInt64(field.GetRawConstantValue())).Append("` | ")
                    .Append(Summary(summaries, "F:" + IdName(type) + "." + field.Name)).Append(" |\n");
            return;
        }
        if (typeof(Delegate).IsAssignableFrom(type))
            return;
        var rows = new List<KeyValuePair<string, string>>();
        foreach (ConstructorInfo constructor in type.GetConstructors(Declared).OrderBy(c => c.GetParameters().Length))
        {
            // The compiler's own constructor (none written, so none documented) is left out.
            string id = "M:" + IdName(type) + ".#ctor" + ParameterIds(constructor);
            if (constructor.GetParameters().Length > 0 || summaries.ContainsKey(id))
                rows.Add(Row(MethodSignature(constructor), summaries, id));
        }
        foreach (FieldInfo field in type.GetFields(Declared).OrderBy(f => f.Name, StringComparer.Ordinal))
            rows.Add(Row(FieldSignature(field), summaries, "F:" + IdName(type) + "." + field.Name));
        foreach (PropertyInfo property in type.GetProperties(Declared).OrderBy(p => p.Name, StringComparer.Ordinal))
            if (IsVisible(property.GetGetMethod()) || IsVisible(property.GetSetMethod()))
                rows.Add(Row(PropertySignature(property), summaries,
                             "P:" + IdName(type) + "." + property.Name + ParameterIds(property.GetIndexParameters())));
        foreach (EventInfo evt in type.GetEvents(Declared).OrderBy(e => e.Name, StringComparer.Ordinal))
            rows.Add(Row("event " + TypeName(evt.EventHandlerType) + " " + evt.Name, summaries,
                         "E:" + IdName(type) + "." + evt.Name));
        foreach (MethodInfo method in type.GetMethods(Declared)
                     .Where(m => !m.IsSpecialName || m.Name.StartsWith("op_"))
                     .OrderBy(m => m.Name, StringComparer.Ordinal)
                     .ThenBy(m => m.GetParameters().Length))
            rows.Add(Row(MethodSignature(method), summaries, MethodId(type, method)));
        if (rows.Count == 0)
            return;
        page.Append("\n| Member | Summary |\n|---|---|\n");
        foreach (KeyValuePair<string, string> row in rows)
            page.Append("| `").Append(row.Key.Replace("|", "\\|")).Append("` | ").Append(row.Value).Append(" |\n");
    }

    static bool IsVisible(MethodInfo accessor) { return accessor != null && accessor.IsPublic; }

    static KeyValuePair<string, string> Row(string signature, Dictionary<string, string> summaries, string id)
    {
        return new KeyValuePair<string, string>(signature, Summary(summaries, id));
    }

    static string Kind(Type type)
    {
        if (type.IsEnum)
            return "enum";
        if (type.IsInterface)
            return "interface";
        if (type.IsValueType)
            return "struct";
        if (typeof(Delegate).IsAssignableFrom(type))
            return "delegate";
        return "class";
    }

    static string TypeDeclaration(Type type)
    {
        var text = new StringBuilder("public ");
        if (typeof(Delegate).IsAssignableFrom(type) && type != typeof(Delegate))
        {
            MethodInfo invoke = type.GetMethod("Invoke");
            return text.Append("delegate ").Append(TypeName(invoke.ReturnType)).Append(' ').Append(DisplayName(type))
                .Append('(').Append(Parameters(invoke)).Append(')').ToString();
        }
        if (type.IsClass && type.IsAbstract && type.IsSealed)
            text.Append("static ");
        else if (type.IsClass && type.IsAbstract)
            text.Append("abstract ");
        else if (type.IsClass && type.IsSealed)
            text.Append("sealed ");
        text.Append(Kind(type)).Append(' ').Append(DisplayName(type));
        var bases = new List<string>();
        if (type.IsClass && type.BaseType != null && type.BaseType != typeof(object))
            bases.Add(TypeName(type.BaseType));
        if (type.IsEnum && Enum.GetUnderlyingType(type) != typeof(int))
            bases.Add(TypeName(Enum.GetUnderlyingType(type)));
        if (!type.IsEnum)
            foreach (Type implemented in type.GetInterfaces().Where(i => i.IsPublic || i.IsNestedPublic))
                if (type.BaseType == null || !implemented.IsAssignableFrom(type.BaseType))
                    bases.Add(TypeName(implemented));
        if (bases.Count > 0)
            text.Append(" : ").Append(string.Join(", ", bases));
        return text.ToString();
    }

    static string Modifiers(MethodBase method)
    {
        string text = method.IsStatic ? "static " : "";
        if (method.IsAbstract)
            text += "abstract ";
        else if (method.IsVirtual && !method.IsFinal && !(method.DeclaringType.IsInterface))
        {
            MethodInfo info = method as MethodInfo;
            bool overrides = info != null && info.GetBaseDefinition().DeclaringType != info.DeclaringType;
            text += overrides ? "override " : "virtual ";
        }
        return text;
    }

    static string MethodSignature(MethodBase method)
    {
        var constructor = method as ConstructorInfo;
        if (constructor != null)
            return DisplayName(method.DeclaringType).Split('<')[0] + "(" + Parameters(method) + ")";
        var info = (MethodInfo)method;
        string name = info.Name;
        if (info.IsGenericMethodDefinition)
            name += "<" + string.Join(", ", info.GetGenericArguments().Select(a => a.Name)) + ">";
        if (info.Name == "op_Implicit" || info.Name == "op_Explicit")
            return Modifiers(info) + (info.Name == "op_Implicit" ? "implicit" : "explicit") + " operator " +
                   TypeName(info.ReturnType) + "(" + Parameters(info) + ")";
        string symbol;
        if (Operators.TryGetValue(info.Name, out symbol))
            name = "operator " + symbol;
        return Modifiers(info) + TypeName(info.ReturnType) + " " + name + "(" + Parameters(info) + ")";
    }

    static readonly Dictionary<string, string> Operators = new Dictionary<string, string> {
        {"op_Addition", "+"},      {"op_Subtraction", "-"},        {"op_Multiply", "*"},      {"op_Division", "/"},
        {"op_Modulus", "%"},       {"op_UnaryNegation", "-"},      {"op_UnaryPlus", "+"},     {"op_Equality", "=="},
        {"op_Inequality", "!="},   {"op_LessThan", "<"},           {"op_GreaterThan", ">"},
        {"op_LessThanOrEqual", "<="},
        {"op_GreaterThanOrEqual", ">="}, {"op_LogicalNot", "!"},   {"op_True", "true"},       {"op_False", "false"},
        {"op_BitwiseAnd", "&"},    {"op_BitwiseOr", "|"},          {"op_ExclusiveOr", "^"},   {"op_Increment", "++"},
        {"op_Decrement", "--"},
    };

    static string Parameters(MethodBase method)
    {
        return string.Join(", ", method.GetParameters().Select(p => {
            string prefix = "";
            Type type = p.ParameterType;
            if (type.IsByRef)
            {
                prefix = p.IsOut ? "out " : "ref ";
                type = type.GetElementType();
            }
            else if (p.IsDefined(typeof(ParamArrayAttribute), false))
                prefix = "params ";
            string text = prefix + TypeName(type) + " " + p.Name;
            if (p.IsOptional && p.RawDefaultValue != DBNull.Value && p.RawDefaultValue != Missing.Value)
                text += " = " + DefaultText(p.RawDefaultValue);
            return text;
        }));
    }

    static string DefaultText(object value)
    {
        if (value == null)
            return "null";
        if (value is string)
            return "\"" + value + "\"";
        if (value is bool)
            return (bool)value ? "true" : "false";
        if (value is float)
        {
            float number = (float)value;
            if (float.IsPositiveInfinity(number))
                return "float.PositiveInfinity";
            if (float.IsNegativeInfinity(number))
                return "float.NegativeInfinity";
            return number.ToString("R", System.Globalization.CultureInfo.InvariantCulture) + "f";
        }
        return Convert.ToString(value, System.Globalization.CultureInfo.InvariantCulture);
    }

    static string FieldSignature(FieldInfo field)
    {
        string prefix = field.IsLiteral ? "const "
                                        : (field.IsStatic ? "static " : "") + (field.IsInitOnly ? "readonly " : "");
        return prefix + TypeName(field.FieldType) + " " + field.Name;
    }

    static string PropertySignature(PropertyInfo property)
    {
        MethodInfo getter = property.GetGetMethod();
        MethodInfo setter = property.GetSetMethod();
        MethodInfo any = getter ?? setter;
        ParameterInfo[] indices = property.GetIndexParameters();
        string name = property.Name;
        if (indices.Length > 0)
            name = "this[" + string.Join(", ", indices.Select(p => TypeName(p.ParameterType) + " " + p.Name)) + "]";
        return Modifiers(any) + TypeName(property.PropertyType) + " " + name + " { " + (getter != null ? "get; " : "") +
               (setter != null ? "set; " : "") + "}";
    }

    static readonly Dictionary<Type, string> Keywords = new Dictionary<Type, string> {
        {typeof(void), "void"},     {typeof(bool), "bool"},     {typeof(byte), "byte"},   {typeof(sbyte), "sbyte"},
        {typeof(short), "short"},   {typeof(ushort), "ushort"}, {typeof(int), "int"},     {typeof(uint), "uint"},
        {typeof(long), "long"},     {typeof(ulong), "ulong"},   {typeof(float), "float"}, {typeof(double), "double"},
        {typeof(char), "char"},     {typeof(string), "string"}, {typeof(object), "object"},
        {typeof(decimal), "decimal"},
    };

    // A type as a script names it: keywords, generic arguments, arrays, nested types with their outer type.
    static string TypeName(Type type)
    {
        string keyword;
        if (Keywords.TryGetValue(type, out keyword))
            return keyword;
        if (type.IsByRef)
            return TypeName(type.GetElementType());
        if (type.IsArray)
            return TypeName(type.GetElementType()) + "[" + new string(',', type.GetArrayRank() - 1) + "]";
        if (type.IsGenericParameter)
            return type.Name;
        if (type.IsGenericType && type.GetGenericTypeDefinition() == typeof(Nullable<>))
            return TypeName(type.GetGenericArguments()[0]) + "?";
        string name = type.Name;
        int tick = name.IndexOf('`');
        if (tick >= 0)
            name = name.Substring(0, tick);
        if (type.IsGenericType)
        {
            Type[] all = type.GetGenericArguments();
            int outer = type.IsNested ? type.DeclaringType.GetGenericArguments().Length : 0;
            Type[] own = all.Skip(outer).ToArray();
            if (own.Length > 0)
                name += "<" + string.Join(", ", own.Select(TypeName)) + ">";
        }
        if (type.IsNested)
            return TypeName(type.DeclaringType) + "." + name;
        return name;
    }

    static string DisplayName(Type type) { return TypeName(type); }

    static string FullDisplayName(Type type)
    {
        return string.IsNullOrEmpty(type.Namespace) ? DisplayName(type) : type.Namespace + "." + DisplayName(type);
    }

    // --- The documentation file's member IDs ------------------------------------------------------

    static string IdName(Type type)
    {
        if (type.IsNested)
            return IdName(type.DeclaringType) + "." + type.Name;
        return type.Namespace == null ? type.Name : type.Namespace + "." + type.Name;
    }

    static string MethodId(Type type, MethodInfo method)
    {
        string id = "M:" + IdName(type) + "." + method.Name;
        if (method.IsGenericMethodDefinition)
            id += "``" + method.GetGenericArguments().Length;
        id += ParameterIds(method);
        if (method.Name == "op_Implicit" || method.Name == "op_Explicit")
            id += "~" + ParameterId(method.ReturnType);
        return id;
    }

    static string ParameterIds(MethodBase method) { return ParameterIds(method.GetParameters()); }

    static string ParameterIds(ParameterInfo[] parameters)
    {
        if (parameters.Length == 0)
            return "";
        return "(" + string.Join(",", parameters.Select(p => ParameterId(p.ParameterType))) + ")";
    }

    static string ParameterId(Type type)
    {
        if (type.IsByRef)
            return ParameterId(type.GetElementType()) + "@";
        if (type.IsArray)
        {
            int rank = type.GetArrayRank();
            string dimensions = rank == 1 ? "[]" : "[" + string.Join(",", Enumerable.Repeat("0:", rank)) + "]";
            return ParameterId(type.GetElementType()) + dimensions;
        }
        if (type.IsGenericParameter)
            return (type.DeclaringMethod != null ? "``" : "`") + type.GenericParameterPosition;
        if (type.IsGenericType && !type.IsGenericTypeDefinition)
        {
            string definition = IdName(type.GetGenericTypeDefinition());
            definition = definition.Substring(0, definition.LastIndexOf('`'));
            return definition + "{" + string.Join(",", type.GetGenericArguments().Select(ParameterId)) + "}";
        }
        return IdName(type);
    }
}
