using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// The automatic layout behind <see cref="GUILayout"/>. In the Layout event every laid out
    /// control and group records what size it wants; at the end of that event the layout pass
    /// sizes and places them (the screen for a script, the client area for a window); every other
    /// event of the frame hands the controls their rectangles in the same order.
    /// </summary>
    public static class GUILayoutUtility
    {
        // The layout of one script (by instance ID) or one window (by window ID).
        sealed class LayoutCache
        {
            internal GUILayoutGroup topLevel = new GUILayoutGroup(true, null, null);
            internal readonly Stack<GUILayoutGroup> open = new Stack<GUILayoutGroup>();
            internal int lastFrame;
        }

        // Caches of scripts and windows gone for a while are dropped once there are this many.
        const int kCachesKeptWithoutPruning = 32;

        static readonly Dictionary<int, LayoutCache> s_ScriptCaches = new Dictionary<int, LayoutCache>();
        static readonly Dictionary<int, LayoutCache> s_WindowCaches = new Dictionary<int, LayoutCache>();
        static LayoutCache s_Current;

        static bool IsLayoutEvent { get { return Event.current.type == EventType.Layout; } }

        // Before a script's OnGUI: its layout starts anew in the Layout event and is walked from
        // the start in the others; a script without layout (useGUILayout off) gets none.
        internal static void Begin(int instanceID, bool useLayout)
        {
            GUIScrollViews.Reset();
            if (!useLayout)
            {
                s_Current = null;
                return;
            }
            s_Current = Prepare(s_ScriptCaches, instanceID);
        }

        static LayoutCache Prepare(Dictionary<int, LayoutCache> caches, int id)
        {
            LayoutCache cache;
            int frame = Time.frameCount;
            if (!caches.TryGetValue(id, out cache))
            {
                if (caches.Count >= kCachesKeptWithoutPruning)
                    Prune(caches, frame);
                caches[id] = cache = new LayoutCache();
            }
            cache.lastFrame = frame;
            cache.open.Clear();
            if (Event.current.type == EventType.Layout)
                cache.topLevel = new GUILayoutGroup(true, null, null);
            cache.topLevel.ResetCursor();
            cache.open.Push(cache.topLevel);
            return cache;
        }

        static void Prune(Dictionary<int, LayoutCache> caches, int frame)
        {
            List<int> gone = new List<int>();
            foreach (KeyValuePair<int, LayoutCache> entry in caches)
                if (frame - entry.Value.lastFrame > 1)
                    gone.Add(entry.Key);
            foreach (int id in gone)
                caches.Remove(id);
        }

        // After a script's OnGUI: the Layout event's pass over the whole screen.
        internal static void End(bool useLayout)
        {
            if (useLayout && s_Current != null && IsLayoutEvent)
                LayOut(s_Current.topLevel, Screen.width, Screen.height);
            s_Current = null;
        }

        // The options of the windows declared through GUILayout.Window, by window ID, for the
        // layout pass that sizes them.
        static readonly Dictionary<int, GUILayoutOption[]> s_WindowOptions = new Dictionary<int, GUILayoutOption[]>();

        internal static void SetWindowOptions(int windowID, GUILayoutOption[] options)
        {
            if (options == null || options.Length == 0)
                s_WindowOptions.Remove(windowID);
            else
                s_WindowOptions[windowID] = options;
        }

        // Around a window's function: the window's own layout over its client area, inside the
        // window style's padding. A window whose rectangle is not forced (GUILayout.Window) lays
        // out with its options.
        internal static object BeginWindow(int windowID, GUIStyle style, bool forceRect)
        {
            LayoutCache saved = s_Current;
            s_Current = Prepare(s_WindowCaches, windowID);
            if (IsLayoutEvent)
            {
                GUILayoutOption[] options = null;
                if (!forceRect)
                    s_WindowOptions.TryGetValue(windowID, out options);
                GUILayoutGroup top = new GUILayoutGroup(true, style, options);
                s_Current.topLevel = top;
                s_Current.open.Clear();
                s_Current.open.Push(top);
            }
            return saved;
        }

        internal static void EndWindow(object saved, int windowID, bool forceRect, float width, float height)
        {
            if (s_Current != null && IsLayoutEvent)
            {
                GUILayoutGroup top = s_Current.topLevel;
                top.marginNear[0] = top.marginNear[1] = top.marginFar[0] = top.marginFar[1] = 0;
                if (forceRect)
                    LayOut(top, width, height);
                else
                    LayOutWindowToFit(top, windowID, width, height);
            }
            s_Current = saved as LayoutCache;
        }

        // A window that is not forced takes the size its content and options allow nearest to the
        // size it was given (just what it needs on a side that does not expand), and keeps it.
        static void LayOutWindowToFit(GUILayoutGroup top, int windowID, float width, float height)
        {
            top.CalcSize(0);
            float fittedWidth = FitSide(top, 0, width);
            top.SetAxis(0, 0, fittedWidth);
            top.CalcSize(1);
            float fittedHeight = FitSide(top, 1, height);
            top.SetAxis(1, 0, fittedHeight);
            if (fittedWidth == width && fittedHeight == height)
                return;
            Rect r = GetWindowRect(windowID);
            MoveWindow(windowID, new Rect(r.x, r.y, fittedWidth, fittedHeight));
        }

        static float FitSide(GUILayoutGroup top, int a, float given)
        {
            float wanted = Expands(top, a) ? given : top.PreferredSize(a);
            return Math.Max(top.minSize[a], Math.Min(wanted, top.maxSize[a]));
        }

        // A window keeps the size it was given on a side unless ExpandWidth(false) or
        // ExpandHeight(false) (the last such option) fits that side to its content.
        static bool Expands(GUILayoutGroup top, int a)
        {
            bool expand = true;
            if (top.options == null)
                return expand;
            GUILayoutOption.Type type = a == 0 ? GUILayoutOption.Type.StretchWidth : GUILayoutOption.Type.StretchHeight;
            foreach (GUILayoutOption option in top.options)
                if (option != null && option.type == type)
                    expand = option.value != 0;
            return expand;
        }

        // The two passes: widths first, then heights.
        internal static void LayOut(GUILayoutGroup group, float width, float height)
        {
            group.CalcSize(0);
            group.SetAxis(0, 0, width);
            group.CalcSize(1);
            group.SetAxis(1, 0, height);
        }

        static LayoutCache Current
        {
            get
            {
                if (s_Current == null)
                    throw new ArgumentException("GUI Error: GUILayout needs the layout pass; call it from an OnGUI " +
                                                "of a script whose useGUILayout is on, or from a window function.");
                return s_Current;
            }
        }

        internal static GUILayoutGroup CurrentGroup { get { return Current.open.Peek(); } }

        // Opens a group: a new one in the Layout event, the recorded one after it.
        internal static GUILayoutGroup BeginGroup(GUILayoutGroup created)
        {
            LayoutCache cache = Current;
            GUILayoutGroup group;
            if (IsLayoutEvent)
            {
                cache.open.Peek().Add(created);
                group = created;
            }
            else
            {
                group = cache.open.Peek().GetNext() as GUILayoutGroup;
                if (group == null || group.GetType() != created.GetType())
                    throw new ArgumentException("GUI Error: a layout group was opened where the Layout event had " +
                                                "a control; an OnGUI must open the same groups in every event.");
                group.ResetCursor();
            }
            cache.open.Push(group);
            return group;
        }

        internal static void EndGroup()
        {
            LayoutCache cache = Current;
            if (cache.open.Count <= 1)
                throw new ArgumentException("GUI Error: a layout group was ended that was never begun (more " +
                                            "EndHorizontal, EndVertical, EndArea or EndScrollView calls than begins).");
            cache.open.Pop();
        }

        /// <summary>A rectangle for content drawn with the style (sized by the style's measure).</summary>
        public static Rect GetRect(GUIContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            if (!IsLayoutEvent)
                return NextRect();
            content = content ?? GUIContent.none;
            if (style != null && style.wordWrap)
                return Add(new GUIWordWrapEntry(style, content, options));
            Vector2 size = style != null ? style.CalcSize(content) : Vector2.zero;
            return Add(new GUILayoutEntry(size.x, size.y, style, options));
        }

        /// <summary>A rectangle of the given size (the style gives its margins and stretching).</summary>
        public static Rect GetRect(float width, float height, GUIStyle style, params GUILayoutOption[] options)
        {
            if (!IsLayoutEvent)
                return NextRect();
            return Add(new GUILayoutEntry(width, height, style, options));
        }

        /// <summary>A rectangle of the given size without a style.</summary>
        public static Rect GetRect(float width, float height, params GUILayoutOption[] options)
        {
            return GetRect(width, height, null, options);
        }

        /// <summary>The rectangle of the last laid out control (nothing useful in the Layout event).</summary>
        public static Rect GetLastRect()
        {
            return s_LastRect;
        }

        static Rect s_LastRect = new Rect(0, 0, 1, 1);

        internal static Rect Add(GUILayoutEntry entry)
        {
            Current.open.Peek().Add(entry);
            // The Layout event draws nothing; its rectangles only need to be harmless.
            s_LastRect = new Rect(0, 0, 1, 1);
            return s_LastRect;
        }

        static Rect NextRect()
        {
            s_LastRect = Current.open.Peek().GetNext().rect;
            return s_LastRect;
        }

        internal static Rect GetWindowRect(int windowID) { Rect r; Internal_GetWindowRect(windowID, out r); return r; }
        internal static void MoveWindow(int windowID, Rect r) { INTERNAL_CALL_Internal_MoveWindow(windowID, ref r); }

        /// <summary>The rectangle that encloses every window.</summary>
        public static Rect windowsBounds { get { Rect r; GetWindowsBounds(out r); return r; } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_GetWindowRect(int windowID, out Rect r);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_MoveWindow(int windowID, ref Rect r);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetWindowsBounds(out Rect r);
    }
}
