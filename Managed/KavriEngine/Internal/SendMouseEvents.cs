namespace KavriEngine
{
    // The OnMouse... messages to the objects under the mouse; called by the engine each frame
    // (input is not built yet).
    internal static class SendMouseEvents
    {
        internal static void DoSendMouseEvents(int skipRTCameras)
        {
        }
    }
}
