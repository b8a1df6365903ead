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
    // left over first takes every child towards its preferred size (a wrapping text towards its
    // unwrapped width, in proportion to how much each would grow), and what remains goes in
    // equal shares to the children that stretch, each up to its maximum.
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

        // What the group would like along each axis when there is room: as its minimum, but with
        // each child at its preferred size (a wrapping text at its unwrapped width).
        readonly float[] m_Preferred = new float[2];

        internal override void CalcSize(int a)
        {
            float total = 0, preferred = 0;
            bool anyStretch = false;
            GUILayoutEntry previous = null;
            foreach (GUILayoutEntry child in entries)
            {
                child.CalcSize(a);
                GUILayoutGroup group = child as GUILayoutGroup;
                if (group != null && group.isArea)
                    continue;
                anyStretch |= child.stretch[a];
                float wanted = Wanted(child, a);
                if (a == axis)
                {
                    float gap = Gap(previous, child, a);
                    total += gap + child.minSize[a];
                    preferred += gap + wanted;
                    previous = child;
                }
                else
                {
                    float margins = child.marginNear[a] + child.marginFar[a];
                    total = Math.Max(total, margins + child.minSize[a]);
                    preferred = Math.Max(preferred, margins + wanted);
                }
            }
            if (a == axis && previous != null)
            {
                total += previous.marginFar[a];
                preferred += previous.marginFar[a];
            }
            minSize[a] = total + Padding(a);
            maxSize[a] = float.PositiveInfinity;
            stretch[a] = anyStretch;
            ApplyOptions(a);
            m_Preferred[a] = Math.Min(Math.Max(preferred + Padding(a), minSize[a]), maxSize[a]);
        }

        internal override float PreferredSize(int a) { return m_Preferred[a]; }

        // A child's preferred size, kept between its minimum and maximum.
        static float Wanted(GUILayoutEntry child, int a)
        {
            return Math.Max(child.minSize[a], Math.Min(child.PreferredSize(a), child.maxSize[a]));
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
            float spare = GrowTowardsPreferred(placed, extents, room - used, a);
            ShareSpareRoom(placed, extents, spare, a);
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

        // The spare room first takes the children from their minimum towards their preferred size
        // (a wrapping text towards its unwrapped width), each in proportion to how much it would
        // grow, whether it stretches or not; returns the room still spare after that.
        static float GrowTowardsPreferred(List<GUILayoutEntry> children, float[] extents, float spare, int a)
        {
            if (spare <= 0)
                return spare;
            float wanted = 0;
            for (int i = 0; i < children.Count; ++i)
                wanted += Wanted(children[i], a) - extents[i];
            if (wanted <= 0)
                return spare;
            float given = Math.Min(spare, wanted);
            for (int i = 0; i < children.Count; ++i)
                extents[i] += (Wanted(children[i], a) - extents[i]) * (given / wanted);
            return spare - given;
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
