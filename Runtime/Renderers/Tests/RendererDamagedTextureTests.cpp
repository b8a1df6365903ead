// A renderer whose material shows a movie texture whose bytes are no movie says so when it wakes,
// once, naming its scene object, the movie and the material; a healthy texture says nothing.
#include <string>
#include <vector>
#include "Runtime/Audio/movie/MovieTexture.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/Tests/RenderersTestSupport.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Support/LogCapture.h"

using namespace RenderersTests;

TEST_F(RenderersFixture, ARendererShowingADamagedMovieNamesItsObjectOnceWhenItWakes)
{
    RenderingTests::TestMaterials materials;
    auto* movie = static_cast<MovieTexture*>(Object::Produce(ClassID(MovieTexture)));
    movie->SetName("Trailer");
    const std::vector<uint8_t> garbage(3000, 'x');
    movie->SetMovieData(garbage.data(), garbage.size());
    {
        // This capture ends with the block, so the loading error is not counted among the messages
        // of the renderer below.
        KavriTestSupport::LogCapture loading; // the movie's own error
        movie->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    // An undamaged movie would give the renderer nothing to report, so the test stops here instead
    // of failing later on a misleading count.
    ASSERT_TRUE(movie->IsDataDamaged());
    auto* picture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    picture->Reset();
    picture->SetName("Poster");
    picture->InitTexture(8, 8, kTexFormatARGB32, 0, 1);
    struct Case
    {
        const char* object;
        Texture* texture;
        const char* warning; // or null: nothing said
    };
    const Case cases[] = {
        {"Cinema screen", movie,
         "Renderer on 'Cinema screen' cannot show texture 'Trailer' of material 'Screen': its data is damaged"},
        {"Billboard", picture, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.object);
        // The shader declares _MainTex, the property the texture is set on below. The material's
        // name, "Screen", is part of the expected warning.
        Kavri::Material* material = materials.Make(
            "Screen", "Shader \"Test/Screen\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } "
                      "SubShader { Pass { SetTexture [_MainTex] { combine texture } } } }");
        material->SetTexture(Tintral::FastPropertyName("_MainTex"), c.texture);
        Kavri::GameObject& gameObject = MakeObject(c.object, {ClassID(MeshRenderer)});
        MeshRenderer& renderer = *gameObject.QueryComponent<MeshRenderer>();
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(material, 0);
        // Capturing starts only after the material is set, so the count covers just the two calls
        // of AwakeFromLoad.
        KavriTestSupport::LogCapture log;
        renderer.AwakeFromLoad(kDefaultAwakeFromLoad);
        // The second awakening must stay silent: the count is still 1 after both calls.
        renderer.AwakeFromLoad(kDefaultAwakeFromLoad);
        // The healthy case looks for the part of the warning that holds no names, so a warning
        // about any texture or object would fail it.
        if (c.warning != nullptr)
            EXPECT_EQ(1, log.Count(c.warning)) << log.Text();
        else
            EXPECT_EQ(0, log.Count("cannot show texture")) << log.Text();
    }
    // The textures are produced by hand and so destroyed by hand, after the loop whose materials
    // refer to them.
    DestroySingleObject(picture);
    DestroySingleObject(movie);
}
