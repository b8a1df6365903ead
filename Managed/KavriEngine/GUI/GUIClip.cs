using System.Runtime.CompilerServices;

namespace KavriEngine
{
    // The GUI's clip stack: groups and scroll views push the rectangles their content is cut to.
    internal static class GUIClip
    {
        internal static void Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
        {
            INTERNAL_CALL_Push(ref screenRect, ref scrollOffset, ref renderOffset, resetOffset);
        }

        internal static Rect topmostRect { get { Rect r; get_topmostRect(out r); return r; } }
        internal static Rect visibleRect { get { Rect r; get_visibleRect(out r); return r; } }

        internal static Vector2 Unclip(Vector2 pos) { INTERNAL_CALL_Unclip_Vector2(ref pos); return pos; }
        internal static Vector2 Clip(Vector2 absolutePos)
        {
            INTERNAL_CALL_Clip_Vector2(ref absolutePos);
            return absolutePos;
        }
        internal static Rect Unclip(Rect rect) { INTERNAL_CALL_Unclip_Rect(ref rect); return rect; }
        internal static Rect Clip(Rect rect) { INTERNAL_CALL_Internal_Clip_Rect(ref rect); return rect; }

        internal static Matrix4x4 matrix
        {
            get { Matrix4x4 m; GetMatrix(out m); return m; }
            set { INTERNAL_CALL_SetMatrix(ref value); }
        }

        internal static Rect GetTopRect() { Rect r; GetTopRect(out r); return r; }

        internal static Vector2 GetAbsoluteMousePosition()
        {
            Vector2 v;
            Internal_GetAbsoluteMousePosition(out v);
            return v;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Push(ref Rect screenRect, ref Vector2 scrollOffset, ref Vector2 renderOffset,
                                              bool resetOffset);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Pop();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetTopRect(out Rect result);
        internal static extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Unclip_Vector2(ref Vector2 pos);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void get_topmostRect(out Rect result);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Unclip_Rect(ref Rect rect);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Clip_Vector2(ref Vector2 pos);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_Clip_Rect(ref Rect rect);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Reapply();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetMatrix(out Matrix4x4 result);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetMatrix(ref Matrix4x4 m);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void get_visibleRect(out Rect result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_GetAbsoluteMousePosition(out Vector2 v);
    }
}
