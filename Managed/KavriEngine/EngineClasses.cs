using System;

namespace KavriEngine
{
    // Managed counterparts of engine classes and the records native code fills for them. The
    // engine maps each class here to the engine class of the same name.
    public class Camera : Behaviour
    {
        // The camera callbacks the render loop raises.
        internal static void FireOnPreCull(Camera camera)
        {
        }

        internal static void FireOnPreRender(Camera camera)
        {
        }

        internal static void FireOnPostRender(Camera camera)
        {
        }
    }

    public class Texture : Object
    {
    }

    public class RenderTexture : Texture
    {
    }

    public class Animator : Behaviour
    {
    }

    public sealed class Font : Object
    {
        internal static void InvokeTextureRebuilt_Internal(Font font)
        {
        }
    }

    public sealed class Display
    {
        internal static void RecreateDisplayList(IntPtr[] nativeDisplays)
        {
        }

        internal static void FireDisplaysUpdated()
        {
        }
    }

    public struct WebCamDevice
    {
        public string name;
        public int flags;
    }

    public struct UIVertex
    {
        public Vector3 position, normal;
        public Color32 color;
        public Vector2 uv0, uv1;
        public Vector4 tangent;
    }

    public struct UICharInfo
    {
        public Vector2 cursorPos;
        public float charWidth;
    }

    public struct UILineInfo
    {
        public int startCharIdx, height;
    }

    public sealed class TextGenerator
    {
    }

    public struct SkeletonBone
    {
        public string name;
        public Vector3 position, scale;
        public Quaternion rotation;
    }

    public struct HumanBone
    {
        public string boneName, humanName;
    }

    public struct AnimatorStateInfo
    {
        public int nameHash;
        public float normalizedTime;
    }

    public struct AnimatorTransitionInfo
    {
        public int nameHash;
        public float normalizedTime;
    }

    public struct AnimatorClipInfo
    {
        public int clipInstanceID;
        public float weight;
    }

    public sealed class AnimationEvent
    {
        public float time;
        public string functionName;
    }

    public sealed class Event
    {
        internal static void Internal_MakeMasterEventCurrent()
        {
        }
    }

    public sealed class AssetBundleCreateRequest : AsyncOperation
    {
    }

    public sealed class AssetBundleRequest : AsyncOperation
    {
    }

    // Resources.LoadAsync's operation: the engine fills the path and type it was asked for.
    public sealed class ResourceRequest : AsyncOperation
    {
#pragma warning disable 649 // written by the engine
        internal string m_Path;
        internal System.Type m_Type;
#pragma warning restore 649

        public Object asset
        {
            get { return Resources.Load(m_Path, m_Type); }
        }
    }

    public struct CacheIndex
    {
        public string name;
        public int bytesUsed, expires;
    }

    // A script-side state machine callback target; the engine calls the overrides only.
    public abstract class StateMachineBehaviour : ScriptableObject
    {
        public virtual void OnStateEnter(Animator animator, AnimatorStateInfo stateInfo, int layerIndex)
        {
        }

        public virtual void OnStateExit(Animator animator, AnimatorStateInfo stateInfo, int layerIndex)
        {
        }

        public virtual void OnStateUpdate(Animator animator, AnimatorStateInfo stateInfo, int layerIndex)
        {
        }

        public virtual void OnStateMove(Animator animator, AnimatorStateInfo stateInfo, int layerIndex)
        {
        }

        public virtual void OnStateIK(Animator animator, AnimatorStateInfo stateInfo, int layerIndex)
        {
        }

        public virtual void OnStateMachineEnter(Animator animator, int stateMachinePathHash)
        {
        }

        public virtual void OnStateMachineExit(Animator animator, int stateMachinePathHash)
        {
        }
    }

    [AttributeUsage(AttributeTargets.Class)]
    public sealed class SharedBetweenAnimatorsAttribute : Attribute
    {
    }

    [AttributeUsage(AttributeTargets.Assembly)]
    public sealed class AssemblyIsEditorAssembly : Attribute
    {
    }
}
