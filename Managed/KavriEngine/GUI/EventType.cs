namespace KavriEngine
{
    /// <summary>The kinds of <see cref="Event"/>.</summary>
    public enum EventType
    {
        /// <summary>The event kind MouseDown.</summary>
        MouseDown = 0,
        /// <summary>The event kind MouseUp.</summary>
        MouseUp = 1,
        /// <summary>The event kind MouseMove.</summary>
        MouseMove = 2,
        /// <summary>The event kind MouseDrag.</summary>
        MouseDrag = 3,
        /// <summary>The event kind KeyDown.</summary>
        KeyDown = 4,
        /// <summary>The event kind KeyUp.</summary>
        KeyUp = 5,
        /// <summary>The event kind ScrollWheel.</summary>
        ScrollWheel = 6,
        /// <summary>The event kind Repaint.</summary>
        Repaint = 7,
        /// <summary>The event kind Layout.</summary>
        Layout = 8,
        /// <summary>The event kind DragUpdated.</summary>
        DragUpdated = 9,
        /// <summary>The event kind DragPerform.</summary>
        DragPerform = 10,
        /// <summary>The event kind DragExited.</summary>
        DragExited = 15,
        /// <summary>The event kind Ignore.</summary>
        Ignore = 11,
        /// <summary>The event kind Used.</summary>
        Used = 12,
        /// <summary>The event kind ValidateCommand.</summary>
        ValidateCommand = 13,
        /// <summary>The event kind ExecuteCommand.</summary>
        ExecuteCommand = 14,
        /// <summary>The event kind ContextClick.</summary>
        ContextClick = 16,
    }
}
