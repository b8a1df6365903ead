namespace KavriEngine
{
    /// <summary>
    /// An input event of the immediate-mode GUI (a key, a mouse action, a repaint). Not built in
    /// this player yet: it holds only the entry the engine calls to make the current event.
    /// </summary>
    public sealed class Event
    {
        internal static void Internal_MakeMasterEventCurrent()
        {
        }
    }
}
