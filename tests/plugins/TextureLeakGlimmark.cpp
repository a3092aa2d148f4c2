// Test effect: Glimmark that leaves one GL texture behind every 100 frames (counted over all
// instances), for the soak's own check. The host's binding is restored, so only the count shows.
#include "effects/Vimo_Glimmark.h"
#include "kit/GL.h"
#include "kit/PluginInfo.h"

namespace
{
int s_frames = 0;

class TextureLeakGlimmark : public Vimo_Glimmark
{
public:
    FFResult RenderFrame(const ProcessOpenGLStruct* frame) override
    {
        if (++s_frames % 100 == 0)
        {
            GLint bound = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            GLuint texture = 0;
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture); // the first bind makes the object
            glBindTexture(GL_TEXTURE_2D, GLuint(bound));
        }
        return Vimo_Glimmark::RenderFrame(frame);
    }
};
FFResult Factory(CFFGLPluginManager** out)
{
    *out = new TextureLeakGlimmark();
    return FF_SUCCESS;
}
CFFGLPluginInfo s_info(Factory, "TLT1", "Texture Leak Glimmark", 2, 1, 1, 0, FF_EFFECT, "", "");
} // namespace
