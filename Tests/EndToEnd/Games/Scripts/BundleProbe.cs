using System.Collections;
using KavriEngine;

namespace BundleTests
{
    // Loads the game's asset bundles every way a script can: an uncompressed bundle file at once,
    // a compressed bundle's bytes in the background with an asset read in the background, and the
    // same bundle and a picture over the network when the test serves them; logs what it finds, then quits.
    public class BundleProbe : MonoBehaviour
    {
        IEnumerator Start()
        {
            string folder = Application.streamingAssetsPath;
            string url = System.Environment.GetEnvironmentVariable("KAVRI_TEST_BUNDLE_URL");
            string propsUrl = System.Environment.GetEnvironmentVariable("KAVRI_TEST_PROPS_URL");
            if (System.Environment.GetEnvironmentVariable("KAVRI_TEST_CACHE_ONLY") == "1")
            {
                yield return StartCoroutine(LoadFromCache(propsUrl, "again"));
                Log("done");
                Application.Quit();
                yield break;
            }

            AssetBundle notes = AssetBundle.CreateFromFile(folder + "/notes.bundle");
            Log("file bundle loaded: " + (notes != null) + ", names " + string.Join(",", notes.GetAllAssetNames()) +
                ", contains NOTES/welcome " + notes.Contains("NOTES/welcome"));
            TextAsset welcome = notes.LoadAsset<TextAsset>("welcome");
            Log("text '" + welcome.text.Trim() + "', main asset '" + notes.mainAsset.name + "'");
            Log("as a texture: " + (notes.LoadAsset("welcome", typeof(Texture2D)) == null ? "none" : "found"));
            Log("obsolete Load gives null: " + (notes.Load("welcome", typeof(Object)) == null));
            notes.Unload(false);
            Log("kept after Unload(false): '" + welcome.text.Trim() + "'");

            byte[] bytes = System.IO.File.ReadAllBytes(folder + "/art.bundle");
            AssetBundleCreateRequest create = AssetBundle.CreateFromMemory(bytes);
            yield return create;
            AssetBundle art = create.assetBundle;
            Log("memory bundle loaded: " + (art != null) + ", progress " + create.progress);
            AssetBundle copy = AssetBundle.CreateFromMemoryImmediate(bytes);
            Log("a second copy while loaded: " + (copy == null ? "refused" : "loaded"));
            AssetBundleRequest request = art.LoadAssetAsync("Orange", typeof(Texture2D));
            yield return request;
            Texture2D orange = (Texture2D)request.asset;
            Color texel = orange.GetPixel(3, 5);
            Log("texture " + orange.name + " " + orange.width + "x" + orange.height + " texel " +
                texel.r.ToString("F3") + " " + texel.g.ToString("F3") + " " + texel.b.ToString("F3") + " " +
                texel.a.ToString("F3"));
            Log("all assets: " + art.LoadAllAssets().Length);
            art.Unload(true);
            Log("texture destroyed by Unload(true): " + (orange == null));

            AssetBundle manifestBundle = AssetBundle.CreateFromFile(folder + "/StreamingAssets");
            AssetBundleManifest manifest = manifestBundle.LoadAsset<AssetBundleManifest>("AssetBundleManifest");
            Log("manifest: bundles " + string.Join(",", manifest.GetAllAssetBundles()) + ", art depends on " +
                string.Join(",", manifest.GetDirectDependencies("art")) + " (all: " +
                string.Join(",", manifest.GetAllDependencies("art")) + "), notes on '" +
                string.Join(",", manifest.GetDirectDependencies("notes")) + "'");
            Log("hashes: art " + manifest.GetAssetBundleHash("art") + ", unknown " +
                manifest.GetAssetBundleHash("Art"));
            manifestBundle.Unload(true);

            if (!string.IsNullOrEmpty(url))
            {
                WWW download = new WWW(url);
                yield return download;
                AssetBundle fromWeb = download.assetBundle;
                Log("downloaded bundle loaded: " + (fromWeb != null) + ", text '" +
                    fromWeb.LoadAsset<TextAsset>("Notes/Welcome").text.Trim() + "'");
                fromWeb.Unload(true);

                WWW image = new WWW(System.Environment.GetEnvironmentVariable("KAVRI_TEST_IMAGE_URL"));
                yield return image;
                Texture2D picture = image.texture;
                Color pixel = picture.GetPixel(1, 1);
                Texture2D target = new Texture2D(2, 2);
                image.LoadImageIntoTexture(target);
                Log("downloaded image " + picture.width + "x" + picture.height + " texel " + pixel.r.ToString("F3") +
                    " " + pixel.g.ToString("F3") + " " + pixel.b.ToString("F3") + ", loaded into a texture of " +
                    target.width + "x" + target.height);

                yield return StartCoroutine(LoadFromCache(propsUrl, "first"));
            }

            // A scene from a bundle: the level loads by its name once the bundle is loaded.
            AssetBundle arena = AssetBundle.CreateFromFile(folder + "/arena.bundle");
            Log("scene bundle loaded: " + (arena != null) + ", scenes " + string.Join(",", arena.GetAllScenePaths()) +
                ", assets " + arena.GetAllAssetNames().Length + ", Arena can load " +
                Application.CanStreamedLevelBeLoaded("Arena"));
            DontDestroyOnLoad(gameObject);
            Application.LoadLevel("Arena");
            yield return null;
            yield return null;
            Log("level now '" + Application.loadedLevelName + "', marker found " +
                (GameObject.Find("ArenaMarker") != null) + ", probe kept " + (GameObject.Find("Probe") != null));
            arena.Unload(false);
            Log("done");
            Application.Quit();
        }

        // The art bundle in version 5 through the download cache: downloaded into it on the first
        // run, loaded from it (with the server gone) on the next.
        IEnumerator LoadFromCache(string url, string run)
        {
            while (!Caching.ready)
                yield return null;
            Log(run + " run: cached before " + Caching.IsVersionCached(url, 5) + ", other version " +
                Caching.IsVersionCached(url, 4));
            WWW cached = WWW.LoadFromCacheOrDownload(url, 5);
            yield return cached;
            AssetBundle bundle = cached.assetBundle;
            Log(run + " run: cached bundle loaded: " + (bundle != null) + ", error '" + cached.error + "'");
            if (bundle != null)
            {
                // A texture and a prefab in the background, then an instance of the prefab.
                AssetBundleRequest textureRequest = bundle.LoadAssetAsync("Orange", typeof(Texture2D));
                AssetBundleRequest prefabRequest = bundle.LoadAssetAsync("Crate", typeof(GameObject));
                yield return textureRequest;
                yield return prefabRequest;
                Texture2D orange = (Texture2D)textureRequest.asset;
                Color texel = orange.GetPixel(2, 6);
                GameObject prefab = (GameObject)prefabRequest.asset;
                Log(run + " run: texture " + orange.width + "x" + orange.height + " texel " + texel.r.ToString("F3") +
                    " " + texel.g.ToString("F3") + " " + texel.b.ToString("F3") + ", prefab " + prefab.name +
                    " with " + prefab.transform.childCount + " child, active in the scene " +
                    prefab.activeInHierarchy + ", label '" + prefab.GetComponent<CrateMarker>().label + "'");
                GameObject crate = (GameObject)Instantiate(prefab, new Vector3(1, 2, 3), Quaternion.identity);
                yield return null;
                Log(run + " run: instance active " + crate.activeInHierarchy + ", label '" +
                    crate.GetComponent<CrateMarker>().label + "'");
                Destroy(crate);
            }
            Log(run + " run: cached now " + Caching.IsVersionCached(url, 5) + ", bytes in cache " +
                (Caching.spaceOccupied > 0) + ", cleaned while loaded " + Caching.CleanCache());
            Log(run + " run: bytes of a cached download: " + (cached.bytes == null ? "null" : "some"));
            if (bundle != null)
                bundle.Unload(true);
            cached.Dispose();
        }

        static void Log(string text)
        {
            Debug.Log("[Bundles] " + text);
        }
    }
}
