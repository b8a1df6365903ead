namespace KavriEngine
{
    /// <summary>The background load of an asset bundle. Asset bundles are not built in this player yet.</summary>
    public sealed class AssetBundleCreateRequest : AsyncOperation
    {
    }
}
