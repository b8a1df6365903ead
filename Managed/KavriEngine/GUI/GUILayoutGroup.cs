using System;
using System.Collections.Generic;

namespace KavriEngine
{
    // A row (horizontal) or column (vertical) of laid out controls and groups. The layout event
    // appends the entries; the layout pass sizes and places them; every later event of the frame
    // walks them again in the same order (the cursor) and hands out their rectangles.
    //
    // Along its axis a group is as long as its children's minimums, the margins between them
    // (neighbouring margins overlap: the larger one counts) and its style's padding; the room
    // left over goes in equal shares to the children that stretch, each up to its maximum.
    // Across its axis a group is as wide as its widest child with that child's margins; a child
    // that stretches across fills the group's inside, others keep their minimum (a wrapping text
    // takes up to its unwrapped width when there is room).
    internal class GUILayoutGroup : GUILayoutEntry
    {
        internal readonly List<GUILayoutEntry> entries = new List<GUILayoutEntry>();
        internal readonly bool isVertical;
        // An area (GUILayout.BeginArea) is placed by its own rectangle, not by its parent.
        internal bool isArea;
        internal Rect areaRect;
        int m_Cursor;

        internal GUILayoutGroup(bool isVertical, GUIStyle style, GUILayoutOption[] options) : base(style, options)
        {
            this.isVertical = isVertical;
        }

        internal int axis { get { return isVertical ? 1 : 0; } }

        internal void Add(GUILayoutEntry entry) { entries.Add(entry); }

        internal void ResetCursor() { m_Cursor = 0; }

        // The next entry in the order of the layout event; a script that calls other layout
        // controls after the layout event than during it gets a clear error.
        internal GUILayoutEntry GetNext()
        {
            if (m_Cursor < entries.Count)
                return entries[m_Cursor++];
            throw new ArgumentException("GUI Error: this layout group has " + entries.Count +
                                        " controls, but the " + Event.current.type + " event asked for control " +
                                        (m_Cursor + 1) + ". An OnGUI must call the same GUILayout controls in " +
                                        "its Layout event as in the events after it.");
        }

        protected float Padding(int axisIndex)
        {
            if (style == null)
                return 0;
            RectOffset padding = style.padding;
            return axisIndex == 0 ? padding.horizontal : padding.vertical;
        }

        protected float PaddingNear(int axisIndex)
        {
            if (style == null)
                return 0;
            return axisIndex == 0 ? style.padding.left : style.padding.top;
        }

        internal override void CalcSize(int a)
        {
            float total = 0;
            bool anyStretch = false;
            GUILayoutEntry previous = null;
            foreach (GUILayoutEntry child in entries)
            {
                child.CalcSize(a);
                GUILayoutGroup group = child as GUILayoutGroup;
                if (group != null && group.isArea)
                    continue;
                anyStretch |= child.stretch[a];
                if (a == axis)
                {
                    total += Gap(previous, child, a) + child.minSize[a];
                    previous = child;
                }
                else
                {
                    total = Math.Max(total, child.marginNear[a] + child.minSize[a] + child.marginFar[a]);
                }
            }
            if (a == axis && previous != null)
                total += previous.marginFar[a];
            minSize[a] = total + Padding(a);
            maxSize[a] = float.PositiveInfinity;
            stretch[a] = anyStretch;
            ApplyOptions(a);
        }

        // The room between two neighbours along the axis: the larger of the facing margins (the
        // first child's leading margin before it).
        static float Gap(GUILayoutEntry previous, GUILayoutEntry next, int a)
        {
            return previous == null ? next.marginNear[a] : Math.Max(previous.marginFar[a], next.marginNear[a]);
        }

        internal override void SetAxis(int a, float start, float length)
        {
            base.SetAxis(a, start, length);
            LayoutChildren(a, start, length);
        }

        // Places the children inside (start, length) minus the padding.
        protected void LayoutChildren(int a, float start, float length)
        {
            float inner = start + PaddingNear(a);
            float room = length - Padding(a);
            List<GUILayoutEntry> placed = new List<GUILayoutEntry>(entries.Count);
            foreach (GUILayoutEntry child in entries)
            {
                GUILayoutGroup group = child as GUILayoutGroup;
                if (group != null && group.isArea)
                    group.SetAxis(a, 0, a == 0 ? group.areaRect.width : group.areaRect.height);
                else
                    placed.Add(child);
            }
            if (a != axis)
            {
                foreach (GUILayoutEntry child in placed)
                {
                    float free = room - child.marginNear[a] - child.marginFar[a];
                    float least = child.minSize[a];
                    float extent = child.stretch[a] ? Math.Min(Math.Max(free, least), child.maxSize[a])
                                                    : Math.Max(least, Math.Min(child.PreferredSize(a), free));
                    child.SetAxis(a, inner + child.marginNear[a], extent);
                }
                return;
            }
            float[] extents = new float[placed.Count];
            float used = 0;
            GUILayoutEntry previous = null;
            for (int i = 0; i < placed.Count; ++i)
            {
                extents[i] = placed[i].minSize[a];
                used += Gap(previous, placed[i], a) + extents[i];
                previous = placed[i];
            }
            if (previous != null)
                used += previous.marginFar[a];
            ShareSpareRoom(placed, extents, room - used, a);
            float cursor = inner;
            previous = null;
            for (int i = 0; i < placed.Count; ++i)
            {
                cursor += Gap(previous, placed[i], a);
                placed[i].SetAxis(a, cursor, extents[i]);
                cursor += extents[i];
                previous = placed[i];
            }
        }

        // Equal shares of the spare room for the stretching children; a child that reaches its
        // maximum keeps it and the rest is shared again among the others.
        static void ShareSpareRoom(List<GUILayoutEntry> children, float[] extents, float spare, int a)
        {
            List<int> growing = new List<int>();
            for (int i = 0; i < children.Count; ++i)
                if (children[i].stretch[a] && children[i].maxSize[a] > extents[i])
                    growing.Add(i);
            while (spare > 0 && growing.Count > 0)
            {
                float share = spare / growing.Count;
                List<int> capped = new List<int>();
                foreach (int i in growing)
                    if (extents[i] + share >= children[i].maxSize[a])
                        capped.Add(i);
                if (capped.Count == 0)
                {
                    foreach (int i in growing)
                        extents[i] += share;
                    return;
                }
                foreach (int i in capped)
                {
                    spare -= children[i].maxSize[a] - extents[i];
                    extents[i] = children[i].maxSize[a];
                    growing.Remove(i);
                }
            }
        }
    }
}
