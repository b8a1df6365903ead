namespace KavriEngine
{
    // The OnMouse... messages to the objects under the mouse; called by the engine each frame
    // after the GUI's events, with whether the GUI used the mouse (not built yet).
    internal static class SendMouseEvents
    {
        internal static void DoSendMouseEvents(int mouseUsed, int skipRTCameras)
        {
        }
    }
}
