using System;
using System.Collections.Generic;
using System.Reflection;

namespace KavriEngine
{
    // Which fields JsonUtility writes and reads: the fields the engine stores for a script.
    // Public fields, non-public fields marked SerializeField, and every non-public field of a class
    // marked SerializePrivateVariables; never static, readonly, constant, [NonSerialized], delegate
    // fields, nor names containing "."; base-class fields first (the walk stops at MonoBehaviour,
    // ScriptableObject and System.Object). A field takes part only when its type does:
    // - scalars: bool, the integer types, char, float, double, string, enums over byte or int;
    // - composites: [Serializable] classes and structs outside the core library that are not
    //   engine objects, and of the engine's own values only those stored by their public fields
    //   (vectors, quaternions, colours, matrices);
    // - one-dimensional arrays and List<T> of scalars or composites (not of arrays or lists).
    // Past nesting depth 7 class and collection fields are left out, and a class's field of its
    // own class is left out, so every type's field tree is finite.
    internal static class JsonFieldRules
    {
        internal const int MaximumNestingDepth = 7;

        static readonly Type[] s_EngineValues = {
            typeof(Vector2), typeof(Vector3), typeof(Vector4), typeof(Quaternion), typeof(Color), typeof(Color32),
            typeof(Matrix4x4),
        };

        // The fields of the type that take part at the nesting depth, base class first.
        internal static List<FieldInfo> FieldsOf(Type type, int depth)
        {
            List<Type> chain = new List<Type>();
            for (Type level = type; level != null && !IsWalkEnd(level); level = level.BaseType)
                chain.Insert(0, level);
            List<FieldInfo> fields = new List<FieldInfo>();
            const BindingFlags declared =
                BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.DeclaredOnly;
            foreach (Type level in chain)
            {
                bool privatesToo = level.IsDefined(typeof(SerializePrivateVariables), false);
                foreach (FieldInfo field in level.GetFields(declared))
                {
                    if (IsStored(field, privatesToo) && TakesPart(field.FieldType, field.DeclaringType, depth))
                        fields.Add(field);
                }
            }
            return fields;
        }

        // True for a type whose fields JsonUtility writes at the top: a script, or a class or
        // struct that is neither a scalar, a collection, a core-library type nor another engine
        // object. (Only nested composites need [Serializable].)
        internal static bool IsTopLevelType(Type type)
        {
            if (typeof(Object).IsAssignableFrom(type))
                return typeof(MonoBehaviour).IsAssignableFrom(type) || typeof(ScriptableObject).IsAssignableFrom(type);
            if (type.IsPrimitive || type.IsEnum || type.IsArray || type.IsInterface || type.IsPointer ||
                type == typeof(string) || IsList(type) || type.Assembly == typeof(object).Assembly)
                return false;
            return type.Assembly != typeof(Object).Assembly || Array.IndexOf(s_EngineValues, type) >= 0;
        }

        internal static bool IsScalar(Type type)
        {
            if (type.IsEnum)
            {
                Type underlying = Enum.GetUnderlyingType(type);
                return underlying == typeof(int) || underlying == typeof(byte);
            }
            return type == typeof(string) || (type.IsPrimitive && type != typeof(IntPtr) && type != typeof(UIntPtr));
        }

        internal static bool IsComposite(Type type)
        {
            if (!type.IsDefined(typeof(SerializableAttribute), false) || type.IsAbstract ||
                type.IsGenericTypeDefinition || type.IsEnum || type.IsPrimitive ||
                typeof(Object).IsAssignableFrom(type) ||
                typeof(Delegate).IsAssignableFrom(type) || type.Assembly == typeof(object).Assembly)
                return false;
            return type.Assembly != typeof(Object).Assembly || Array.IndexOf(s_EngineValues, type) >= 0;
        }

        // The element type of a one-dimensional array or a List<T>; null for anything else.
        internal static Type ElementOf(Type type)
        {
            if (type.IsArray)
                return type.GetArrayRank() == 1 ? type.GetElementType() : null;
            return IsList(type) ? type.GetGenericArguments()[0] : null;
        }

        static bool IsList(Type type)
        {
            return type.IsGenericType && type.GetGenericTypeDefinition() == typeof(List<>);
        }

        static bool IsWalkEnd(Type level)
        {
            return level == typeof(object) || level == typeof(ValueType) || level == typeof(MonoBehaviour) ||
                   level == typeof(ScriptableObject) ||
                   (level.Assembly == typeof(Object).Assembly && typeof(Object).IsAssignableFrom(level));
        }

        static bool IsStored(FieldInfo field, bool privatesToo)
        {
            if (field.IsStatic || field.IsInitOnly || field.IsLiteral || field.IsNotSerialized ||
                field.Name.IndexOf('.') >= 0 || typeof(Delegate).IsAssignableFrom(field.FieldType))
                return false;
            return field.IsPublic || privatesToo || field.IsDefined(typeof(SerializeField), false);
        }

        static bool TakesPart(Type type, Type declaringType, int depth)
        {
            if (IsScalar(type))
                return true;
            Type element = ElementOf(type);
            if (element != null)
                return depth < MaximumNestingDepth && (IsScalar(element) || IsComposite(element));
            if (!IsComposite(type))
                return false;
            if (type.IsValueType)
                return true;
            return depth < MaximumNestingDepth && type != declaringType;
        }
    }
}
