using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.CompilerServices;
using KavriEngine;
using KavriEngine.Rendering;
using Object = KavriEngine.Object;

namespace KavriFuzz
{
    // Drives a set of scripting API types with the bytes of one fuzz input: each call takes one of
    // the types and one of its members from the bytes, then every argument from the bytes that
    // follow (floats from their raw bits, so NaN, infinities and huge values come up; arrays null,
    // empty or short; objects null or one of the input's own instances). Managed exceptions are
    // answers, not faults: what must never happen is a fault in the engine, which ends the process
    // under the sanitizer. Each fuzz target's driver names its types and calls Run.
    public static class BindingDriver
    {
        static readonly string[] Names = { "_MainTex", "_Color", "", "KAVRI_NOPE", "_Cube", "Main Camera" };

        // The component made for a type no game object can hold itself (the base classes).
        static readonly Dictionary<Type, Type> Concrete = new Dictionary<Type, Type>
        {
            { typeof(Renderer), typeof(MeshRenderer) },
            { typeof(ParticleEmitter), typeof(EllipsoidParticleEmitter) },
            { typeof(Collider2D), typeof(EdgeCollider2D) }
        };
        static Dictionary<Type, MethodInfo[]> s_Methods = new Dictionary<Type, MethodInfo[]>();

        static bool InternalCallReturningStruct(MethodInfo method)
        {
            Type result = method.ReturnType;
            bool internalCall = (method.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) != 0;
            bool structure = result.IsValueType && !result.IsPrimitive && !result.IsEnum && result != typeof(void);
            return internalCall && structure;
        }

        // The public members of a type that take arguments, in a fixed order.
        static MethodInfo[] Methods(Type type)
        {
            MethodInfo[] methods;
            if (s_Methods.TryGetValue(type, out methods))
                return methods;
            List<MethodInfo> list = new List<MethodInfo>();
            foreach (MethodInfo method in type.GetMethods(BindingFlags.Public | BindingFlags.Static |
                                                          BindingFlags.Instance | BindingFlags.DeclaredOnly))
            {
                if (method.IsGenericMethodDefinition || InternalCallReturningStruct(method) ||
                    method.GetParameters().Length == 0)
                    continue;
                bool byRef = false;
                foreach (ParameterInfo p in method.GetParameters())
                    byRef |= p.ParameterType.IsByRef;
                if (!byRef)
                    list.Add(method);
            }
            list.Sort((a, b) => string.CompareOrdinal(a.ToString(), b.ToString()));
            methods = list.ToArray();
            s_Methods[type] = methods;
            return methods;
        }

        class Reader
        {
            readonly byte[] m_Data;
            int m_At;
            public Reader(byte[] data) { m_Data = data; }
            public bool AtEnd { get { return m_At >= m_Data.Length; } }
            public byte Byte() { return m_At < m_Data.Length ? m_Data[m_At++] : (byte)0; }
            public int Int() { return Byte() | (Byte() << 8) | (Byte() << 16) | (Byte() << 24); }
            public float Float() { return BitConverter.ToSingle(BitConverter.GetBytes(Int()), 0); }
        }

        class Input
        {
            public GameObject holder;
            public Dictionary<Type, object> instances = new Dictionary<Type, object>();
        }

        static object Make(Type type, Input input)
        {
            object made;
            if (input.instances.TryGetValue(type, out made))
                return made;
            Type concrete;
            if (Concrete.TryGetValue(type, out concrete))
                made = Make(concrete, input);
            else if (typeof(Component).IsAssignableFrom(type))
                made = input.holder.AddComponent(type);
            else if (type == typeof(Texture2D) || type == typeof(Texture))
                made = new Texture2D(4, 4);
            else if (type == typeof(RenderTexture))
                made = new RenderTexture(4, 4, 16);
            else if (type == typeof(Cubemap))
                made = new Cubemap(4, TextureFormat.RGBA32, false);
            else if (type == typeof(Texture3D))
                made = new Texture3D(2, 2, 2, TextureFormat.RGBA32, false);
            else if (type == typeof(Mesh))
            {
                Mesh mesh = new Mesh();
                mesh.vertices = new Vector3[] { Vector3.zero, Vector3.right, Vector3.up };
                mesh.triangles = new int[] { 0, 1, 2 };
                made = mesh;
            }
            else if (type == typeof(Material))
                made = new Material("Shader \"Fuzz/Driven\" { SubShader { Pass { } } }");
            else if (type == typeof(Shader))
                made = ((Material)Make(typeof(Material), input)).shader;
            else if (type == typeof(MaterialPropertyBlock))
                made = new MaterialPropertyBlock();
            else if (type == typeof(CommandBuffer))
                made = new CommandBuffer();
            else if (type == typeof(Sprite))
                made = Sprite.Create((Texture2D)Make(typeof(Texture2D), input), new Rect(0, 0, 4, 4), Vector2.zero,
                                     100f);
            else
                made = null;
            input.instances[type] = made;
            return made;
        }

        static object Value(Type type, Reader reader, Input input, int depth)
        {
            if (type == typeof(float))
                return reader.Float();
            if (type == typeof(double))
                return (double)reader.Float();
            if (type == typeof(int))
                return reader.Int();
            if (type == typeof(uint))
                return unchecked((uint)reader.Int());
            if (type == typeof(short))
                return (short)reader.Int();
            if (type == typeof(ushort))
                return (ushort)reader.Int();
            if (type == typeof(byte))
                return reader.Byte();
            if (type == typeof(bool))
                return (reader.Byte() & 1) != 0;
            if (type == typeof(string))
                return Names[reader.Byte() % Names.Length];
            if (type.IsEnum)
                return Enum.ToObject(type, reader.Int());
            if (type.IsArray)
            {
                byte length = reader.Byte();
                if (length == 0xFF || depth > 1)
                    return null;
                Array array = Array.CreateInstance(type.GetElementType(), length % 17);
                for (int i = 0; i < array.Length; ++i)
                    array.SetValue(Value(type.GetElementType(), reader, input, depth + 1), i);
                return array;
            }
            if (type.IsValueType)
            {
                // Structures of numbers (vectors, colours, rectangles, matrices, bounds): each
                // field from the bytes.
                object boxed = Activator.CreateInstance(type);
                BindingFlags fields = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance;
                foreach (FieldInfo field in type.GetFields(fields))
                {
                    if (field.FieldType.IsPrimitive || field.FieldType.IsEnum ||
                        (field.FieldType.IsValueType && depth < 2))
                        field.SetValue(boxed, Value(field.FieldType, reader, input, depth + 1));
                }
                return boxed;
            }
            if ((reader.Byte() & 1) == 0)
                return null;
            return Make(type, input);
        }

        static void Call(Type[] types, Reader reader, Input input)
        {
            Type type = types[reader.Byte() % types.Length];
            MethodInfo[] methods = Methods(type);
            if (methods.Length == 0)
                return;
            MethodInfo method = methods[(reader.Byte() | (reader.Byte() << 8)) % methods.Length];
            object target = null;
            if (!method.IsStatic)
            {
                target = Make(type, input);
                if (target == null)
                    return;
            }
            ParameterInfo[] parameters = method.GetParameters();
            object[] arguments = new object[parameters.Length];
            for (int i = 0; i < parameters.Length; ++i)
                arguments[i] = Value(parameters[i].ParameterType, reader, input, 0);
            try
            {
                method.Invoke(target, arguments);
            }
            catch (TargetInvocationException)
            {
            }
            catch (ArgumentException)
            {
            }
        }

        // The bytes of the input being run (the fuzz targets register this call).
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern byte[] InputBytes();

        // One input: up to 16 calls of members of the types.
        public static string Run(Type[] types)
        {
            Reader reader = new Reader(InputBytes());
            Input input = new Input();
            input.holder = new GameObject("Fuzzed");
            for (int call = 0; call < 16 && !reader.AtEnd; ++call)
                Call(types, reader, input);
            foreach (object made in input.instances.Values)
            {
                IDisposable disposable = made as IDisposable;
                if (disposable != null)
                    disposable.Dispose();
            }
            return "";
        }
    }
}
