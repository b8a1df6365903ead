using System;
using System.Collections.Generic;
using System.Reflection;
using System.Text;
using KavriEngine;
using KavriEngine.Rendering;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Calls every member of the rendering and mesh API that takes an array, public ones and the
    // internal calls behind them, first with null for every array and then with empty arrays;
    // the other arguments are harmless (1, "_MainTex", default values, null objects). A call may raise a
    // managed exception or change nothing; it must never read through a null or empty array in
    // the engine, which the sanitizer build turns into the end of the process.
    public static class NullArraySweepTests
    {
        static object Harmless(Type type)
        {
            if (type.IsByRef)
                type = type.GetElementType();
            if (type == typeof(string))
                return "_MainTex";
            if (type == typeof(float))
                return 1f;
            if (type == typeof(double))
                return 1.0;
            if (type == typeof(int))
                return 1;
            if (type == typeof(uint))
                return 1u;
            if (type == typeof(bool))
                return false;
            if (type.IsEnum)
                return Enum.ToObject(type, 0);
            if (type.IsValueType)
                return Activator.CreateInstance(type);
            return null;
        }

        // Every argument can be given: objects are null.
        static bool Fillable(Type type)
        {
            return !type.IsPointer;
        }

        static bool TakesAnArray(ParameterInfo[] parameters)
        {
            bool array = false;
            foreach (ParameterInfo p in parameters)
            {
                if (!Fillable(p.ParameterType))
                    return false;
                Type element = p.ParameterType.IsByRef ? p.ParameterType.GetElementType() : p.ParameterType;
                array |= element.IsArray;
            }
            return array;
        }

        static object[] Arguments(ParameterInfo[] parameters, bool empty)
        {
            object[] arguments = new object[parameters.Length];
            for (int i = 0; i < parameters.Length; ++i)
            {
                Type type = parameters[i].ParameterType;
                if (type.IsByRef)
                    type = type.GetElementType();
                arguments[i] = type.IsArray ? (empty ? Array.CreateInstance(type.GetElementType(), 0) : null)
                                            : Harmless(type);
            }
            return arguments;
        }

        // Structures returned by value from an internal call cannot go through the runtime's
        // reflection (see ArgumentSweepTests); scripts reach those directly.
        static bool ReturnsStructFromTheEngine(MethodInfo method)
        {
            Type result = method.ReturnType;
            bool internalCall = (method.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) != 0;
            bool structure = result.IsValueType && !result.IsPrimitive && !result.IsEnum && result != typeof(void);
            return internalCall && structure;
        }

        static int SweepMembers(Type type, object target, StringBuilder unexpected)
        {
            BindingFlags flags = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.DeclaredOnly |
                                 (target == null ? BindingFlags.Static : BindingFlags.Instance);
            int calls = 0;
            foreach (MethodInfo method in type.GetMethods(flags))
            {
                bool internalCall = (method.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) != 0;
                if (!method.IsPublic && !internalCall)
                    continue;
                if (method.IsGenericMethodDefinition || ReturnsStructFromTheEngine(method))
                    continue;
                ParameterInfo[] parameters = method.GetParameters();
                if (!TakesAnArray(parameters))
                    continue;
                foreach (bool empty in new bool[] { false, true })
                {
                    try
                    {
                        method.Invoke(target, Arguments(parameters, empty));
                    }
                    catch (TargetInvocationException e)
                    {
                        Exception inner = e.InnerException;
                        if (!(inner is ArgumentException) && !(inner is NullReferenceException) &&
                            !(inner is KavriException) && !(inner is InvalidOperationException) &&
                            !(inner is IndexOutOfRangeException))
                            unexpected.Append(type.Name + "." + method.Name + ": " + inner.GetType().Name + "; ");
                    }
                    ++calls;
                }
            }
            return calls;
        }

        static object Instance(Type type)
        {
            if (type == typeof(Renderer))
                return new GameObject("Swept renderer").AddComponent<MeshRenderer>();
            if (typeof(Component).IsAssignableFrom(type))
                return new GameObject("Swept " + type.Name).AddComponent(type);
            if (type == typeof(Texture2D))
                return new Texture2D(4, 4);
            if (type == typeof(Cubemap))
                return new Cubemap(4, TextureFormat.RGBA32, false);
            if (type == typeof(Texture3D))
                return new Texture3D(2, 2, 2, TextureFormat.RGBA32, false);
            if (type == typeof(Mesh))
            {
                Mesh mesh = new Mesh();
                mesh.vertices = new Vector3[] { Vector3.zero, Vector3.right, Vector3.up };
                mesh.triangles = new int[] { 0, 1, 2 };
                return mesh;
            }
            if (type == typeof(Material))
                return new Material("Shader \"Test/Swept\" { SubShader { Pass { } } }");
            if (type == typeof(MaterialPropertyBlock))
                return new MaterialPropertyBlock();
            if (type == typeof(CommandBuffer))
                return new CommandBuffer();
            if (type == typeof(ShaderVariantCollection))
                return new ShaderVariantCollection();
            if (type == typeof(Sprite))
                return Sprite.Create(new Texture2D(4, 4), new Rect(0, 0, 4, 4), Vector2.zero, 100f);
            return null;
        }

        static readonly Type[] SweptStatics =
        {
            typeof(Graphics), typeof(GeometryUtility), typeof(Camera), typeof(LightmapSettings),
            typeof(StaticBatchingUtility), typeof(Mesh), typeof(Texture2D)
        };

        static readonly Type[] SweptInstances =
        {
            typeof(Mesh), typeof(Texture2D), typeof(Cubemap), typeof(Texture3D), typeof(Material),
            typeof(CommandBuffer), typeof(Camera), typeof(Renderer), typeof(SkinnedMeshRenderer), typeof(LODGroup),
            typeof(Sprite), typeof(ShaderVariantCollection), typeof(EdgeCollider2D),
            typeof(PolygonCollider2D)
        };

        // One type's members, by name: the number of calls made, then the calls that raised
        // something other than an argument, null-reference or engine exception.
        static string SweepType(string name)
        {
            int calls = 0;
            StringBuilder unexpected = new StringBuilder();
            foreach (Type type in SweptStatics)
            {
                if (type.Name == name)
                    calls += SweepMembers(type, null, unexpected);
            }
            foreach (Type type in SweptInstances)
            {
                if (type.Name != name)
                    continue;
                object instance = Instance(type);
                calls += SweepMembers(type, instance, unexpected);
                IDisposable disposable = instance as IDisposable;
                if (disposable != null)
                    disposable.Dispose();
            }
            return calls + " " + unexpected;
        }

        public static string SweepGraphics() { return SweepType("Graphics"); }
        public static string SweepGeometryUtility() { return SweepType("GeometryUtility"); }
        public static string SweepCamera() { return SweepType("Camera"); }
        public static string SweepLightmapSettings() { return SweepType("LightmapSettings"); }
        public static string SweepStaticBatchingUtility() { return SweepType("StaticBatchingUtility"); }
        public static string SweepMesh() { return SweepType("Mesh"); }
        public static string SweepTexture2D() { return SweepType("Texture2D"); }
        public static string SweepCubemap() { return SweepType("Cubemap"); }
        public static string SweepTexture3D() { return SweepType("Texture3D"); }
        public static string SweepMaterial() { return SweepType("Material"); }
        public static string SweepCommandBuffer() { return SweepType("CommandBuffer"); }
        public static string SweepRenderer() { return SweepType("Renderer"); }
        public static string SweepSkinnedMeshRenderer() { return SweepType("SkinnedMeshRenderer"); }
        public static string SweepLODGroup() { return SweepType("LODGroup"); }
        public static string SweepSprite() { return SweepType("Sprite"); }
        public static string SweepShaderVariantCollection() { return SweepType("ShaderVariantCollection"); }
        public static string SweepEdgeCollider2D() { return SweepType("EdgeCollider2D"); }
        public static string SweepPolygonCollider2D() { return SweepType("PolygonCollider2D"); }
    }
}
