using System;
using System.Collections.Generic;
using System.Reflection;
using KavriEngine;
using KavriEngine.Rendering;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Calls every public method and property setter of the rendering API whose parameters are
    // numbers (or values made of numbers) with NaN, the infinities, zero, negative and huge values;
    // those that take engine objects or text with null and with destroyed objects; and every
    // member of an instance that was destroyed. A call may raise or clamp; what it must never do
    // is reach undefined behaviour in the engine, which the sanitizer build turns into the end of
    // the process.
    public static class ArgumentSweepTests
    {
        static readonly float[] HostileFloats =
        {
            float.NaN, float.PositiveInfinity, float.NegativeInfinity, 0f, -1f, -3.0e38f, 3.0e38f, 1e30f,
            2147483648f, 1e9f
        };
        static readonly int[] HostileInts = { 0, -1, int.MinValue, int.MaxValue, 1 << 30, 100000000 };

        static object Filled(Type type, float value, int whole)
        {
            if (type == typeof(float))
                return value;
            if (type == typeof(double))
                return (double)value;
            if (type == typeof(int))
                return whole;
            if (type == typeof(uint))
                return unchecked((uint)whole);
            if (type == typeof(bool))
                return false;
            if (type == typeof(Vector2))
                return new Vector2(value, value);
            if (type == typeof(Vector3))
                return new Vector3(value, value, value);
            if (type == typeof(Vector4))
                return new Vector4(value, value, value, value);
            if (type == typeof(Quaternion))
                return new Quaternion(value, value, value, value);
            if (type == typeof(Color))
                return new Color(value, value, value, value);
            if (type == typeof(Rect))
                return new Rect(value, value, value, value);
            if (type == typeof(Matrix4x4))
            {
                Matrix4x4 m = new Matrix4x4();
                for (int i = 0; i < 16; ++i)
                    m[i] = value;
                return m;
            }
            if (type.IsEnum)
                return Enum.ToObject(type, whole);
            return null;
        }

        static bool Sweepable(ParameterInfo[] parameters)
        {
            if (parameters.Length == 0)
                return false;
            foreach (ParameterInfo p in parameters)
            {
                if (p.ParameterType.IsByRef || Filled(p.ParameterType, 0, 0) == null)
                    return false;
            }
            return true;
        }

        // One call; the refusals a script sees (raised exceptions, arguments of the wrong kind) are
        // expected.
        static int Invoke(MethodInfo method, object target, object[] arguments)
        {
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
            return 1;
        }

        // Every argument takes each hostile value in turn, the others a harmless 1.
        static int Call(MethodInfo method, object target, ParameterInfo[] parameters)
        {
            int calls = 0;
            for (int at = 0; at < parameters.Length; ++at)
            {
                int rounds = Math.Max(HostileFloats.Length, HostileInts.Length);
                for (int round = 0; round < rounds; ++round)
                {
                    object[] arguments = new object[parameters.Length];
                    for (int i = 0; i < parameters.Length; ++i)
                    {
                        bool hostile = i == at;
                        float value = hostile ? HostileFloats[round % HostileFloats.Length] : 1f;
                        int whole = hostile ? HostileInts[round % HostileInts.Length] : 1;
                        arguments[i] = Filled(parameters[i].ParameterType, value, whole);
                    }
                    calls += Invoke(method, target, arguments);
                }
            }
            return calls;
        }

        // The runtime's reflection cannot call an internal call that returns a structure by value
        // (it crashes in its own invoke wrapper, whatever the arguments); scripts call those
        // directly. Their arguments are whole numbers the engine checks against its bounds.
        static bool ReturnsStructFromTheEngine(MethodInfo method)
        {
            Type result = method.ReturnType;
            bool internalCall = (method.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) != 0;
            bool structure = result.IsValueType && !result.IsPrimitive && !result.IsEnum && result != typeof(void);
            return internalCall && structure;
        }

        static int SweepMembers(Type type, object target)
        {
            BindingFlags flags = BindingFlags.Public | BindingFlags.DeclaredOnly |
                                 (target == null ? BindingFlags.Static : BindingFlags.Instance);
            int calls = 0;
            foreach (MethodInfo method in type.GetMethods(flags))
            {
                if (method.IsGenericMethodDefinition || ReturnsStructFromTheEngine(method))
                    continue;
                ParameterInfo[] parameters = method.GetParameters();
                if (!Sweepable(parameters))
                    continue;
                calls += Call(method, target, parameters);
                MakeSmallAgain(target);
            }
            return calls;
        }

        // A terrain asset the sweep grew to its largest grids is made small again between members:
        // every later edit of a 4097 x 4097 heightmap recomputes sixteen million samples' errors,
        // which under the sanitizers takes minutes over a whole sweep.
        static void MakeSmallAgain(object target)
        {
            TerrainData data = target as TerrainData;
            if (data == null)
                return;
            data.heightmapResolution = 33;
            data.alphamapResolution = 16;
            data.baseMapResolution = 16;
            data.SetDetailResolution(64, 16);
        }

        // The argument a member taking objects or text gets where it is not the one swept: 1 for
        // numbers, a name for text, null for objects; null for what cannot be given.
        static object Harmless(Type type)
        {
            if (type == typeof(string))
                return "_MainTex";
            if (typeof(Object).IsAssignableFrom(type))
                return null;
            return Filled(type, 1f, 1);
        }

        static bool TakesObjectsOrText(ParameterInfo[] parameters)
        {
            bool objects = false;
            foreach (ParameterInfo p in parameters)
            {
                Type type = p.ParameterType;
                bool objectOrText = type == typeof(string) || typeof(Object).IsAssignableFrom(type);
                if (type.IsByRef || (!objectOrText && Filled(type, 0, 0) == null))
                    return false;
                objects |= objectOrText;
            }
            return objects;
        }

        // A destroyed object of the type, or null when the sweep cannot make one.
        static Object Destroyed(Type type)
        {
            Object made;
            try
            {
                if (type == typeof(Object) || type == typeof(GameObject))
                    made = new GameObject("Destroyed argument");
                else if (type == typeof(Texture))
                    made = new Texture2D(2, 2);
                else if (type == typeof(Component) || type == typeof(Transform))
                    made = new GameObject("Destroyed argument").transform;
                else if (type.IsAbstract)
                    return null;
                else
                    made = Instance(type) as Object;
            }
            catch (Exception)
            {
                return null;
            }
            if (made == null)
                return null;
            // A transform goes with its game object only.
            Transform transform = made as Transform;
            Object.DestroyImmediate(transform != null ? transform.gameObject : made);
            return made;
        }

        // Each object or text argument in turn null, then (objects) destroyed; the others harmless.
        static int CallWithNullAndDestroyed(MethodInfo method, object target, ParameterInfo[] parameters)
        {
            int calls = 0;
            for (int at = 0; at < parameters.Length; ++at)
            {
                Type swept = parameters[at].ParameterType;
                if (swept != typeof(string) && !typeof(Object).IsAssignableFrom(swept))
                    continue;
                object[] arguments = new object[parameters.Length];
                for (int i = 0; i < parameters.Length; ++i)
                    arguments[i] = i == at ? null : Harmless(parameters[i].ParameterType);
                calls += Invoke(method, target, arguments);
                if (swept == typeof(string))
                    continue;
                Object destroyed = Destroyed(swept);
                if (destroyed == null)
                    continue;
                arguments[at] = destroyed;
                calls += Invoke(method, target, arguments);
            }
            return calls;
        }

        static int SweepObjectArguments(Type type, object target)
        {
            BindingFlags flags = BindingFlags.Public | BindingFlags.DeclaredOnly |
                                 (target == null ? BindingFlags.Static : BindingFlags.Instance);
            int calls = 0;
            foreach (MethodInfo method in type.GetMethods(flags))
            {
                if (method.IsGenericMethodDefinition || ReturnsStructFromTheEngine(method))
                    continue;
                ParameterInfo[] parameters = method.GetParameters();
                if (TakesObjectsOrText(parameters))
                    calls += CallWithNullAndDestroyed(method, target, parameters);
            }
            return calls;
        }

        // Every public member of an instance destroyed before the calls, with harmless arguments:
        // each raises or does nothing.
        static int SweepDestroyedInstance(Type type)
        {
            Object instance = Destroyed(type);
            if (instance == null)
                return 0;
            int calls = 0;
            BindingFlags flags = BindingFlags.Public | BindingFlags.DeclaredOnly | BindingFlags.Instance;
            foreach (MethodInfo method in type.GetMethods(flags))
            {
                if (method.IsGenericMethodDefinition || ReturnsStructFromTheEngine(method))
                    continue;
                ParameterInfo[] parameters = method.GetParameters();
                if (parameters.Length != 0 && !Sweepable(parameters) && !TakesObjectsOrText(parameters))
                    continue;
                object[] arguments = new object[parameters.Length];
                for (int i = 0; i < parameters.Length; ++i)
                    arguments[i] = Harmless(parameters[i].ParameterType);
                calls += Invoke(method, instance, arguments);
            }
            return calls;
        }

        static object Instance(Type type)
        {
            if (type == typeof(AudioSource))
            {
                // Playing a clip, so that its time and schedule reach the audio kit.
                AudioSource source = new GameObject("Swept AudioSource").AddComponent<AudioSource>();
                source.clip = AudioClip.Create("Swept clip", 44100, 1, 44100, false);
                source.Play();
                return source;
            }
            bool audioFilter = type.Name.StartsWith("Audio") && type.Name.EndsWith("Filter");
            if (typeof(Component).IsAssignableFrom(type) && audioFilter)
            {
                GameObject carrier = new GameObject("Swept " + type.Name);
                carrier.AddComponent<AudioSource>();
                return carrier.AddComponent(type);
            }
            if (typeof(Component).IsAssignableFrom(type))
                return new GameObject("Swept " + type.Name).AddComponent(type);
            if (type == typeof(Texture2D))
                return new Texture2D(4, 4);
            if (type == typeof(RenderTexture))
                return new RenderTexture(4, 4, 16);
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
            if (type == typeof(GUIStyle))
                return new GUIStyle();
            if (type == typeof(PhysicsMaterial2D))
                return new PhysicsMaterial2D("Swept");
            if (type == typeof(Avatar))
                return AvatarBuilder.BuildGenericAvatar(new GameObject("Swept Avatar"), "");
            if (type == typeof(TerrainData))
            {
                TerrainData data = new TerrainData();
                data.SetDetailResolution(64, 16);
                return data;
            }
            return null;
        }

        static readonly Type[] SweptStatics =
        {
            typeof(GL), typeof(Graphics), typeof(QualitySettings), typeof(RenderSettings), typeof(Screen),
            typeof(Shader), typeof(Texture), typeof(RenderTexture), typeof(GeometryUtility),
            typeof(AudioSettings), typeof(AudioListener), typeof(Physics2D), typeof(NavMesh), typeof(DynamicGI),
            typeof(Caching), typeof(RectTransformUtility), typeof(AvatarBuilder), typeof(HumanTrait),
            typeof(AssetBundle)
        };

        static readonly Type[] SweptInstances =
        {
            typeof(Camera), typeof(Light), typeof(LineRenderer), typeof(TrailRenderer),
            typeof(Texture2D), typeof(RenderTexture), typeof(Cubemap), typeof(Texture3D), typeof(Mesh),
            typeof(Material), typeof(MaterialPropertyBlock), typeof(CommandBuffer), typeof(Projector),
            typeof(LensFlare), typeof(LODGroup), typeof(ReflectionProbe),
            typeof(AudioSource), typeof(AudioEchoFilter), typeof(AudioChorusFilter),
            typeof(AudioLowPassFilter), typeof(AudioHighPassFilter), typeof(AudioDistortionFilter),
            typeof(AudioReverbFilter), typeof(AudioReverbZone), typeof(TextMesh), typeof(GUIStyle),
            typeof(Rigidbody2D), typeof(PhysicsMaterial2D), typeof(BoxCollider2D), typeof(CircleCollider2D),
            typeof(PolygonCollider2D),
            typeof(ConstantForce2D), typeof(DistanceJoint2D), typeof(SpringJoint2D), typeof(HingeJoint2D),
            typeof(SliderJoint2D), typeof(WheelJoint2D), typeof(AreaEffector2D), typeof(PointEffector2D),
            typeof(PlatformEffector2D), typeof(SurfaceEffector2D), typeof(Animator),
            typeof(ParticleSystem), typeof(ParticleSystemRenderer), typeof(EllipsoidParticleEmitter),
            typeof(MeshParticleEmitter), typeof(ParticleAnimator), typeof(ParticleRenderer),
            typeof(EdgeCollider2D), typeof(Canvas), typeof(CanvasGroup),
            typeof(CanvasRenderer), typeof(Terrain), typeof(TerrainData), typeof(TerrainCollider), typeof(Tree),
            typeof(WindZone), typeof(NavMeshAgent), typeof(NavMeshObstacle), typeof(OffMeshLink), typeof(Avatar)
        };

        // One type's members, by name: its static ones and, for a type with instances, those of a
        // new instance. Answers the number of calls made.
        static string SweepType(string name)
        {
            int calls = 0;
            foreach (Type type in SweptStatics)
            {
                if (type.Name == name)
                    calls += SweepMembers(type, null) + SweepObjectArguments(type, null);
            }
            foreach (Type type in SweptInstances)
            {
                if (type.Name != name)
                    continue;
                object instance = Instance(type);
                calls += SweepMembers(type, instance) + SweepObjectArguments(type, instance);
                if (typeof(Object).IsAssignableFrom(type))
                    calls += SweepDestroyedInstance(type);
                // Native memory a finalizer would free only after the test program is gone.
                IDisposable disposable = instance as IDisposable;
                if (disposable != null)
                    disposable.Dispose();
            }
            return calls.ToString();
        }

        // A type whose numbers are all its base class's (the legacy emitters' ParticleEmitter, the
        // edge collider's Collider2D): the base's members on an instance of the type, then the
        // type's own.
        static string SweepTypeWithBase(string name)
        {
            int calls = int.Parse(SweepType(name));
            foreach (Type type in SweptInstances)
            {
                if (type.Name != name)
                    continue;
                object instance = Instance(type);
                calls += SweepMembers(type.BaseType, instance) + SweepObjectArguments(type.BaseType, instance);
                Object.DestroyImmediate((Object)instance);
            }
            return calls.ToString();
        }

        // The swept types one by one, so a fault names its type.
        // The managed helpers a game reaches for first, with hostile arguments: each row answers
        // the exception's type and the first line of its message, or what the call gave.
        public static string SweepNewcomerHelpers()
        {
            AudioClip clip = AudioClip.Create("Quiet", 100, 1, 48000, false);
            Func<object>[] calls = {
                () => { AudioSource.PlayClipAtPoint(null, Vector3.zero); return "played"; },
                () => { AudioSource.PlayClipAtPoint(clip, new Vector3(float.NaN, 0, 0)); return "played"; },
                () => { AudioSource.PlayClipAtPoint(clip, new Vector3(0, float.PositiveInfinity, 0), 1); return 0; },
                () => {
                    AudioSource.PlayClipAtPoint(clip, Vector3.one, float.NaN);
                    return GameObject.Find("One shot audio") != null;
                },
                () => Resources.Load<GameObject>(null),
                () => Resources.LoadAll<GameObject>(null).Length,
                () => JsonUtility.FromJson<JsonItem>("{\"count\":" + new string('[', 1000000)),
                () => JsonUtility.FromJson<JsonItem>("{\"count\": 1e99999}"),
                () => JsonUtility.FromJson<JsonItem>("{\"label\": \"\\ud800\"}").label.Length,
                () => JsonUtility.FromJson<JsonItem>("{\"count\": 3, \"count\": [[[]]]}"),
            };
            string seen = "";
            foreach (Func<object> call in calls)
            {
                try
                {
                    object result = call();
                    seen += (result == null ? "null" : result.ToString()) + "|";
                }
                catch (Exception e)
                {
                    seen += e.GetType().Name + ": " + e.Message.Split('\n')[0] + "|";
                }
            }
            Object.DestroyImmediate(GameObject.Find("One shot audio"));
            return seen;
        }

        public static string SweepGL() { return SweepType("GL"); }
        public static string SweepGraphics() { return SweepType("Graphics"); }
        public static string SweepQualitySettings() { return SweepType("QualitySettings"); }
        public static string SweepRenderSettings() { return SweepType("RenderSettings"); }
        public static string SweepScreen() { return SweepType("Screen"); }
        public static string SweepShader() { return SweepType("Shader"); }
        public static string SweepTexture() { return SweepType("Texture"); }
        public static string SweepGeometryUtility() { return SweepType("GeometryUtility"); }
        public static string SweepCamera() { return SweepType("Camera"); }
        public static string SweepLight() { return SweepType("Light"); }
        public static string SweepLineRenderer() { return SweepType("LineRenderer"); }
        public static string SweepTrailRenderer() { return SweepType("TrailRenderer"); }
        public static string SweepTexture2D() { return SweepType("Texture2D"); }
        public static string SweepRenderTexture() { return SweepType("RenderTexture"); }
        public static string SweepCubemap() { return SweepType("Cubemap"); }
        public static string SweepTexture3D() { return SweepType("Texture3D"); }
        public static string SweepMesh() { return SweepType("Mesh"); }
        public static string SweepMaterial() { return SweepType("Material"); }
        public static string SweepMaterialPropertyBlock() { return SweepType("MaterialPropertyBlock"); }
        public static string SweepCommandBuffer() { return SweepType("CommandBuffer"); }
        public static string SweepProjector() { return SweepType("Projector"); }
        public static string SweepLensFlare() { return SweepType("LensFlare"); }
        public static string SweepLODGroup() { return SweepType("LODGroup"); }
        public static string SweepReflectionProbe() { return SweepType("ReflectionProbe"); }
        public static string SweepAudioSettings() { return SweepType("AudioSettings"); }
        public static string SweepAudioListener() { return SweepType("AudioListener"); }
        public static string SweepAudioSource() { return SweepType("AudioSource"); }
        public static string SweepAudioEchoFilter() { return SweepType("AudioEchoFilter"); }
        public static string SweepAudioChorusFilter() { return SweepType("AudioChorusFilter"); }
        public static string SweepAudioLowPassFilter() { return SweepType("AudioLowPassFilter"); }
        public static string SweepAudioHighPassFilter() { return SweepType("AudioHighPassFilter"); }
        public static string SweepAudioDistortionFilter() { return SweepType("AudioDistortionFilter"); }
        public static string SweepAudioReverbFilter() { return SweepType("AudioReverbFilter"); }
        public static string SweepAudioReverbZone() { return SweepType("AudioReverbZone"); }
        public static string SweepTextMesh() { return SweepType("TextMesh"); }
        public static string SweepGUIStyle() { return SweepType("GUIStyle"); }
        public static string SweepPhysics2D() { return SweepType("Physics2D"); }
        public static string SweepRigidbody2D() { return SweepType("Rigidbody2D"); }
        public static string SweepPhysicsMaterial2D() { return SweepType("PhysicsMaterial2D"); }
        public static string SweepBoxCollider2D() { return SweepType("BoxCollider2D"); }
        public static string SweepCircleCollider2D() { return SweepType("CircleCollider2D"); }
        public static string SweepPolygonCollider2D() { return SweepType("PolygonCollider2D"); }
        public static string SweepConstantForce2D() { return SweepType("ConstantForce2D"); }
        public static string SweepDistanceJoint2D() { return SweepType("DistanceJoint2D"); }
        public static string SweepSpringJoint2D() { return SweepType("SpringJoint2D"); }
        public static string SweepHingeJoint2D() { return SweepType("HingeJoint2D"); }
        public static string SweepSliderJoint2D() { return SweepType("SliderJoint2D"); }
        public static string SweepWheelJoint2D() { return SweepType("WheelJoint2D"); }
        public static string SweepAreaEffector2D() { return SweepType("AreaEffector2D"); }
        public static string SweepPointEffector2D() { return SweepType("PointEffector2D"); }
        public static string SweepPlatformEffector2D() { return SweepType("PlatformEffector2D"); }
        public static string SweepSurfaceEffector2D() { return SweepType("SurfaceEffector2D"); }
        public static string SweepAnimator() { return SweepType("Animator"); }
        public static string SweepNavMesh() { return SweepType("NavMesh"); }
        public static string SweepDynamicGI() { return SweepType("DynamicGI"); }
        public static string SweepCaching() { return SweepType("Caching"); }
        public static string SweepRectTransformUtility() { return SweepType("RectTransformUtility"); }
        public static string SweepParticleSystem() { return SweepType("ParticleSystem"); }
        public static string SweepParticleSystemRenderer() { return SweepType("ParticleSystemRenderer"); }
        public static string SweepEllipsoidParticleEmitter() { return SweepTypeWithBase("EllipsoidParticleEmitter"); }
        public static string SweepMeshParticleEmitter() { return SweepTypeWithBase("MeshParticleEmitter"); }
        public static string SweepParticleAnimator() { return SweepType("ParticleAnimator"); }
        public static string SweepParticleRenderer() { return SweepType("ParticleRenderer"); }
        public static string SweepEdgeCollider2D() { return SweepTypeWithBase("EdgeCollider2D"); }
        public static string SweepCanvas() { return SweepType("Canvas"); }
        public static string SweepCanvasGroup() { return SweepType("CanvasGroup"); }
        public static string SweepCanvasRenderer() { return SweepType("CanvasRenderer"); }
        public static string SweepTerrain() { return SweepType("Terrain"); }
        public static string SweepTerrainData() { return SweepType("TerrainData"); }
        public static string SweepTerrainCollider() { return SweepType("TerrainCollider"); }
        public static string SweepTree() { return SweepType("Tree"); }
        public static string SweepWindZone() { return SweepType("WindZone"); }
        public static string SweepNavMeshAgent() { return SweepType("NavMeshAgent"); }
        public static string SweepNavMeshObstacle() { return SweepType("NavMeshObstacle"); }
        public static string SweepOffMeshLink() { return SweepType("OffMeshLink"); }
        public static string SweepAvatar() { return SweepType("Avatar"); }
        public static string SweepAvatarBuilder() { return SweepType("AvatarBuilder"); }
        public static string SweepHumanTrait() { return SweepType("HumanTrait"); }
        public static string SweepAssetBundle() { return SweepType("AssetBundle"); }
    }
}
