namespace KavriEngine
{
    /// <summary>
    /// Devices a game may ask the user's leave to use (bits that combine), for
    /// <see cref="Application.RequestUserAuthorization"/>.
    /// </summary>
    public enum UserAuthorization
    {
        /// <summary>The web camera.</summary>
        WebCam = 1,

        /// <summary>The microphone.</summary>
        Microphone = 2
    }
}
