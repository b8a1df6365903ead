using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavriEngine
{
    // Curves, gradients and GUI style records. Each class wraps a native value: its first field
    // holds the address of the value its constructor allocates, which script data stores and
    // reads in place of the managed object. The records the native side copies as arrays
    // (Keyframe, GradientColorKey, GradientAlphaKey) have the native memory layout.

    public enum WrapMode
    {
        Default = 0,
        Once = 1,
        Clamp = 1,
        Loop = 2,
        PingPong = 4,
        ClampForever = 8
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct Keyframe
    {
        float m_Time;
        float m_Value;
        float m_InTangent;
        float m_OutTangent;

        public Keyframe(float time, float value)
        {
            m_Time = time;
            m_Value = value;
            m_InTangent = 0;
            m_OutTangent = 0;
        }

        public Keyframe(float time, float value, float inTangent, float outTangent)
        {
            m_Time = time;
            m_Value = value;
            m_InTangent = inTangent;
            m_OutTangent = outTangent;
        }

        public float time { get { return m_Time; } set { m_Time = value; } }
        public float value { get { return m_Value; } set { m_Value = value; } }
        public float inTangent { get { return m_InTangent; } set { m_InTangent = value; } }
        public float outTangent { get { return m_OutTangent; } set { m_OutTangent = value; } }
    }

    [StructLayout(LayoutKind.Sequential)]
    public sealed class AnimationCurve
    {
        internal IntPtr m_Ptr;

        public AnimationCurve()
        {
            Init(null);
        }

        public AnimationCurve(params Keyframe[] keys)
        {
            Init(keys);
        }

        ~AnimationCurve()
        {
            Cleanup();
        }

        public Keyframe[] keys { get { return GetKeys(); } set { SetKeys(value); } }
        public extern int length { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public Keyframe this[int index] { get { return GetKey_Internal(index); } }
        public extern WrapMode preWrapMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern WrapMode postWrapMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        // The key's index in time order, or -1 when a key with its time exists.
        public int AddKey(Keyframe key)
        {
            return INTERNAL_CALL_AddKey_Internal(this, ref key);
        }

        // Replaces the key at the index; the key keeps the old time when another key lies at the new one.
        public int MoveKey(int index, Keyframe key)
        {
            return INTERNAL_CALL_MoveKey(this, index, ref key);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RemoveKey(int index);

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init(Keyframe[] keys);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)] extern Keyframe[] GetKeys();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetKeys(Keyframe[] keys);
        [MethodImpl(MethodImplOptions.InternalCall)] extern Keyframe GetKey_Internal(int index);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int INTERNAL_CALL_AddKey_Internal(AnimationCurve self, ref Keyframe key);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int INTERNAL_CALL_MoveKey(AnimationCurve self, int index, ref Keyframe key);
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct GradientColorKey
    {
        public Color color;
        public float time;

        public GradientColorKey(Color color, float time)
        {
            this.color = color;
            this.time = time;
        }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct GradientAlphaKey
    {
        public float alpha;
        public float time;

        public GradientAlphaKey(float alpha, float time)
        {
            this.alpha = alpha;
            this.time = time;
        }
    }

    // Up to 8 colour keys and 8 alpha keys; the native value keeps at least two of each.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Gradient
    {
        internal IntPtr m_Ptr;

        public Gradient()
        {
            Init();
        }

        ~Gradient()
        {
            Cleanup();
        }

        public extern GradientColorKey[] colorKeys
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern GradientAlphaKey[] alphaKeys
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Both arrays are checked before either replaces the gradient's keys.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetKeys(GradientColorKey[] colorKeys, GradientAlphaKey[] alphaKeys);

        [MethodImpl(MethodImplOptions.InternalCall)] public extern Color Evaluate(float time);

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Cleanup();
    }

    // Left, right, top and bottom edges. An offset taken from a style is a view of the style's
    // own record and lives as long as the style.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class RectOffset
    {
        internal IntPtr m_Ptr;
        readonly GUIStyle m_SourceStyle;

        public RectOffset()
        {
            Init();
        }

        public RectOffset(int left, int right, int top, int bottom)
        {
            Init();
            this.left = left;
            this.right = right;
            this.top = top;
            this.bottom = bottom;
        }

        internal RectOffset(GUIStyle sourceStyle, IntPtr source)
        {
            m_SourceStyle = sourceStyle;
            m_Ptr = source;
        }

        ~RectOffset()
        {
            if (m_SourceStyle == null)
                Cleanup();
        }

        public extern int left { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int right { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int top { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int bottom { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int horizontal { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int vertical { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // The rectangle grown / shrunk by the offsets.
        public Rect Add(Rect rect)
        {
            return INTERNAL_CALL_Add(this, ref rect);
        }

        public Rect Remove(Rect rect)
        {
            return INTERNAL_CALL_Remove(this, ref rect);
        }

        public override string ToString()
        {
            return string.Format("RectOffset (l:{0} r:{1} t:{2} b:{3})", left, right, top, bottom);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Rect INTERNAL_CALL_Add(RectOffset self, ref Rect rect);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Rect INTERNAL_CALL_Remove(RectOffset self, ref Rect rect);
    }

    // The look of a style in one state; a state taken from a style is a view of its record.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUIStyleState
    {
        internal IntPtr m_Ptr;
        readonly GUIStyle m_SourceStyle;

        public GUIStyleState()
        {
            Init();
        }

        internal GUIStyleState(GUIStyle sourceStyle, IntPtr source)
        {
            m_SourceStyle = sourceStyle;
            m_Ptr = source;
        }

        ~GUIStyleState()
        {
            if (m_SourceStyle == null)
                Cleanup();
        }

        public Color textColor
        {
            get { Color color; INTERNAL_get_textColor(out color); return color; }
            set { INTERNAL_set_textColor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_textColor(out Color color);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_textColor(ref Color color);
    }

    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUIStyle
    {
        internal IntPtr m_Ptr;
        // Views of the native style's records, made on first use. Filling the native style
        // from stored data drops them (InternalOnAfterDeserialize).
        GUIStyleState[] m_States;
        RectOffset[] m_Offsets;

        public GUIStyle()
        {
            Init();
        }

        // A copy of the other style's record.
        public GUIStyle(GUIStyle other)
        {
            InitCopy(other);
        }

        ~GUIStyle()
        {
            Cleanup();
        }

        public extern string name { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public GUIStyleState normal { get { return State(0); } set { AssignStyleState(0, value.m_Ptr); } }
        public GUIStyleState hover { get { return State(1); } set { AssignStyleState(1, value.m_Ptr); } }
        public GUIStyleState active { get { return State(2); } set { AssignStyleState(2, value.m_Ptr); } }
        public GUIStyleState focused { get { return State(3); } set { AssignStyleState(3, value.m_Ptr); } }
        public GUIStyleState onNormal { get { return State(4); } set { AssignStyleState(4, value.m_Ptr); } }
        public GUIStyleState onHover { get { return State(5); } set { AssignStyleState(5, value.m_Ptr); } }
        public GUIStyleState onActive { get { return State(6); } set { AssignStyleState(6, value.m_Ptr); } }
        public GUIStyleState onFocused { get { return State(7); } set { AssignStyleState(7, value.m_Ptr); } }
        public RectOffset border { get { return Offset(0); } set { AssignRectOffset(0, value.m_Ptr); } }
        public RectOffset margin { get { return Offset(1); } set { AssignRectOffset(1, value.m_Ptr); } }
        public RectOffset padding { get { return Offset(2); } set { AssignRectOffset(2, value.m_Ptr); } }
        public RectOffset overflow { get { return Offset(3); } set { AssignRectOffset(3, value.m_Ptr); } }

        public extern int fontSize { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int fontStyle { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int alignment { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool wordWrap { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool richText { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int clipping { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int imagePosition { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float fixedWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float fixedHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool stretchWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool stretchHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public Vector2 contentOffset
        {
            get { Vector2 offset; INTERNAL_get_contentOffset(out offset); return offset; }
            set { INTERNAL_set_contentOffset(ref value); }
        }

        GUIStyleState State(int index)
        {
            if (m_States == null)
                m_States = new GUIStyleState[8];
            return m_States[index] ?? (m_States[index] = new GUIStyleState(this, GetStyleStatePtr(index)));
        }

        RectOffset Offset(int index)
        {
            if (m_Offsets == null)
                m_Offsets = new RectOffset[4];
            return m_Offsets[index] ?? (m_Offsets[index] = new RectOffset(this, GetRectOffsetPtr(index)));
        }

        // Called by the engine after it has filled the native style from stored data.
        internal void InternalOnAfterDeserialize()
        {
            m_States = null;
            m_Offsets = null;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void InitCopy(GUIStyle other);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)] extern IntPtr GetStyleStatePtr(int index);
        [MethodImpl(MethodImplOptions.InternalCall)] extern IntPtr GetRectOffsetPtr(int index);
        // Copy the record over the style's own; views already handed out see the new values.
        [MethodImpl(MethodImplOptions.InternalCall)] extern void AssignStyleState(int index, IntPtr source);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void AssignRectOffset(int index, IntPtr source);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_contentOffset(out Vector2 offset);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_contentOffset(ref Vector2 offset);
    }
}
