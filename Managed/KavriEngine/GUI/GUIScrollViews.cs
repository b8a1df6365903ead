using System;
using System.Collections.Generic;

namespace KavriEngine
{
    // Scroll views and scroll bars. A scroll view shows the part of a larger view rectangle that
    // its scroll position selects, cut at its visible area (the position less the scroll bars it
    // needs); the bars move the position, and the wheel over the view moves it on the next event.
    internal static class GUIScrollViews
    {
        // Bar thickness when the bar's style has no fixed size.
        internal const float kDefaultBarThickness = 15;
        // Pixels per unit of wheel delta (a notch of the wheel is 3 units).
        internal const float kWheelStep = 10;
        // The shortest thumb a bar draws when its style has no fixed size along the bar.
        const float kMinimumThumb = 10;

        sealed class ScrollViewState
        {
            internal Rect position, visibleRect, viewRect;
            internal Vector2 scrollPosition;
            // Set by a wheel event at the view's end: the next Begin takes this position.
            internal bool apply;
            internal int lastFrame;
        }

        // States of views not shown for a while are dropped once there are this many.
        const int kStatesKeptWithoutPruning = 64;

        static readonly int s_ScrollViewHash = "ScrollView".GetHashCode();
        static readonly int s_ScrollbarHash = "Scrollbar".GetHashCode();
        static readonly Dictionary<int, ScrollViewState> s_States = new Dictionary<int, ScrollViewState>();
        static readonly Stack<ScrollViewState> s_Open = new Stack<ScrollViewState>();
        // Where the mouse grabbed the dragged thumb, from the thumb's start along the bar.
        static float s_GrabOffset;

        internal static float BarThickness(GUIStyle bar, bool horizontal)
        {
            float fixedSize = bar == null ? 0 : horizontal ? bar.fixedHeight : bar.fixedWidth;
            return fixedSize > 0 ? fixedSize : kDefaultBarThickness;
        }

        // The visible part of a view at position showing content of the given size, and which bars
        // it needs: a bar shows when asked for always or when the content is longer than the room
        // left beside the other bar.
        internal static Rect VisibleArea(Rect position, float contentWidth, float contentHeight, bool alwaysHorizontal,
                                         bool alwaysVertical, float horizontalBarHeight, float verticalBarWidth,
                                         out bool needHorizontal, out bool needVertical)
        {
            needHorizontal = alwaysHorizontal || contentWidth > position.width;
            float heightBesideBar = position.height - (needHorizontal ? horizontalBarHeight : 0);
            needVertical = alwaysVertical || contentHeight > heightBesideBar;
            if (needVertical && !needHorizontal && contentWidth > position.width - verticalBarWidth)
                needHorizontal = true;
            return new Rect(position.x, position.y, position.width - (needVertical ? verticalBarWidth : 0),
                            position.height - (needHorizontal ? horizontalBarHeight : 0));
        }

        internal static Vector2 Begin(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysHorizontal,
                                      bool alwaysVertical, GUIStyle horizontalBar, GUIStyle verticalBar,
                                      GUIStyle background)
        {
            // The view and both bars take their IDs in every event, whichever bars show, so that
            // the IDs stay the same from the Layout event on.
            int id = GUIUtility.GetControlID(s_ScrollViewHash, FocusType.Passive);
            int horizontalID = GUIUtility.GetControlID(s_ScrollbarHash, FocusType.Passive);
            int verticalID = GUIUtility.GetControlID(s_ScrollbarHash, FocusType.Passive);
            ScrollViewState state;
            int frame = Time.frameCount;
            if (!s_States.TryGetValue(id, out state))
            {
                if (s_States.Count >= kStatesKeptWithoutPruning)
                    PruneStates(frame);
                s_States[id] = state = new ScrollViewState();
            }
            state.lastFrame = frame;
            if (state.apply)
            {
                scrollPosition = state.scrollPosition;
                state.apply = false;
            }
            if (Event.current.type == EventType.Layout)
            {
                // Laid out views have no rectangle yet: keep the position as it is.
                state.position = state.visibleRect = position;
                state.viewRect = viewRect;
                state.scrollPosition = scrollPosition;
                s_Open.Push(state);
                GUIClip.Push(position, -scrollPosition, Vector2.zero, false);
                return scrollPosition;
            }
            float barHeight = BarThickness(horizontalBar, true);
            float barWidth = BarThickness(verticalBar, false);
            bool needHorizontal, needVertical;
            Rect visible = VisibleArea(position, viewRect.width, viewRect.height, alwaysHorizontal, alwaysVertical,
                                       barHeight, barWidth, out needHorizontal, out needVertical);
            if (background != null && Event.current.type == EventType.Repaint)
                background.Draw(position, GUIContent.none, false, false, false, false);
            if (needHorizontal)
                scrollPosition.x = Scrollbar(horizontalID,
                                             new Rect(position.x, visible.y + visible.height, visible.width, barHeight),
                                             scrollPosition.x, Math.Min(visible.width, viewRect.width), 0,
                                             viewRect.width, horizontalBar, true);
            if (needVertical)
                scrollPosition.y = Scrollbar(verticalID,
                                             new Rect(visible.x + visible.width, position.y, barWidth, visible.height),
                                             scrollPosition.y, Math.Min(visible.height, viewRect.height), 0,
                                             viewRect.height, verticalBar, false);
            scrollPosition = Clamp(scrollPosition, viewRect, visible);
            state.position = position;
            state.visibleRect = visible;
            state.viewRect = viewRect;
            state.scrollPosition = scrollPosition;
            s_Open.Push(state);
            GUIClip.Push(visible, new Vector2(-scrollPosition.x - viewRect.x, -scrollPosition.y - viewRect.y),
                         Vector2.zero, false);
            return scrollPosition;
        }

        // Ends the innermost scroll view; a wheel event over the view scrolls it from the next event.
        internal static void End(bool handleScrollWheel)
        {
            if (s_Open.Count == 0)
            {
                Debug.LogError("GUI Error: EndScrollView was called without a BeginScrollView.");
                return;
            }
            ScrollViewState state = s_Open.Pop();
            GUIClip.Pop();
            Event e = Event.current;
            if (!handleScrollWheel || e.type != EventType.ScrollWheel || !state.position.Contains(e.mousePosition))
                return;
            Vector2 moved = state.scrollPosition + e.delta * kWheelStep;
            moved = Clamp(moved, state.viewRect, state.visibleRect);
            if (moved.x == state.scrollPosition.x && moved.y == state.scrollPosition.y)
                return;
            state.scrollPosition = moved;
            state.apply = true;
            e.Use();
        }

        static void PruneStates(int frame)
        {
            List<int> gone = new List<int>();
            foreach (KeyValuePair<int, ScrollViewState> entry in s_States)
                if (frame - entry.Value.lastFrame > 1)
                    gone.Add(entry.Key);
            foreach (int id in gone)
                s_States.Remove(id);
        }

        // Scroll views left open by an OnGUI that ended early are forgotten with it.
        internal static void Reset() { s_Open.Clear(); }

        static Vector2 Clamp(Vector2 scroll, Rect viewRect, Rect visible)
        {
            scroll.x = Mathf.Clamp(scroll.x, 0, Math.Max(0, viewRect.width - visible.width));
            scroll.y = Mathf.Clamp(scroll.y, 0, Math.Max(0, viewRect.height - visible.height));
            return scroll;
        }

        // A scroll bar over the values [start, end] showing size of them: dragging the thumb moves
        // the value, a press on the track beside the thumb pages by size.
        internal static float Scrollbar(Rect position, float value, float size, float start, float end, GUIStyle style,
                                        bool horizontal)
        {
            int id = GUIUtility.GetControlID(s_ScrollbarHash, FocusType.Passive, position);
            return Scrollbar(id, position, value, size, start, end, style, horizontal);
        }

        static float Scrollbar(int id, Rect position, float value, float size, float start, float end, GUIStyle style,
                               bool horizontal)
        {
            int a = horizontal ? 0 : 1;
            float barStart = horizontal ? position.x : position.y;
            float barLength = horizontal ? position.width : position.height;
            float range = end - start;
            float maxValue = Math.Max(start, end - size);
            value = Mathf.Clamp(value, start, maxValue);
            GUIStyle thumbStyle = ThumbStyle(horizontal);
            float thumbFixed = thumbStyle == null ? 0 : horizontal ? thumbStyle.fixedWidth : thumbStyle.fixedHeight;
            float shortest = thumbFixed > 0 ? thumbFixed : kMinimumThumb;
            float thumbLength = range > 0 ? Math.Max(barLength * size / range, shortest) : barLength;
            thumbLength = Math.Min(thumbLength, barLength);
            float travel = barLength - thumbLength;
            float thumbStart = barStart + (maxValue > start ? (value - start) / (maxValue - start) * travel : 0);
            Event e = Event.current;
            float mouse = a == 0 ? e.mousePosition.x : e.mousePosition.y;
            switch (e.GetTypeForControl(id))
            {
            case EventType.MouseDown:
                if (!position.Contains(e.mousePosition))
                    break;
                if (mouse >= thumbStart && mouse < thumbStart + thumbLength)
                {
                    GUIUtility.hotControl = id;
                    s_GrabOffset = mouse - thumbStart;
                }
                else
                {
                    value = Mathf.Clamp(value + (mouse < thumbStart ? -size : size), start, maxValue);
                    GUI.changed = true;
                }
                e.Use();
                break;
            case EventType.MouseDrag:
                if (GUIUtility.hotControl != id)
                    break;
                if (travel > 0)
                    value = Mathf.Clamp(start + (mouse - s_GrabOffset - barStart) / travel * (maxValue - start), start,
                                        maxValue);
                GUI.changed = true;
                e.Use();
                break;
            case EventType.MouseUp:
                if (GUIUtility.hotControl != id)
                    break;
                GUIUtility.hotControl = 0;
                e.Use();
                break;
            case EventType.Repaint:
                if (style != null)
                    style.Draw(position, GUIContent.none, id);
                if (thumbStyle != null)
                {
                    thumbStart = barStart + (maxValue > start ? (value - start) / (maxValue - start) * travel : 0);
                    Rect thumb = horizontal ? new Rect(thumbStart, position.y, thumbLength, position.height)
                                            : new Rect(position.x, thumbStart, position.width, thumbLength);
                    thumbStyle.Draw(thumb, GUIContent.none, id);
                }
                break;
            }
            return value;
        }

        static GUIStyle ThumbStyle(bool horizontal)
        {
            GUISkin skin = GUI.skin;
            return horizontal ? skin.horizontalScrollbarThumb : skin.verticalScrollbarThumb;
        }
    }
}
