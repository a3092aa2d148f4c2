// Test effect: Glimmark that appends the number of debris pieces alive after each frame to the
// file named by FX_PIECES_LOG, one line per frame: the demo run's name (FX_DEMO_RUN) and the
// count. tools/drivers.sh compares those counts between two drivers, where a rounding difference
// may flip a spawn and pictures cannot be compared.
#include "effects/Vimo_Glimmark.h"
#include "kit/PluginInfo.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
class PieceCountGlimmark : public Vimo_Glimmark
{
public:
    FFResult RenderFrame(const ProcessOpenGLStruct* frame) override
    {
        const FFResult r = Vimo_Glimmark::RenderFrame(frame);
        const char* path = std::getenv("FX_PIECES_LOG");
        if (r != FF_SUCCESS || !path || !*path) return r;
        int alive = 0;
        const RenderTarget& life = debris.Stage(1);
        if (life.texture)
        {
            // The kit's guard gives back the texture units; the read-back state is put back here.
            GLint packBuffer = 0, align = 4, rowLength = 0, skipPixels = 0, skipRows = 0, swap = 0;
            glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
            glGetIntegerv(GL_PACK_ALIGNMENT, &align);
            glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
            glGetIntegerv(GL_PACK_SKIP_PIXELS, &skipPixels);
            glGetIntegerv(GL_PACK_SKIP_ROWS, &skipRows);
            glGetIntegerv(GL_PACK_SWAP_BYTES, &swap);
            glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glPixelStorei(GL_PACK_ROW_LENGTH, 0);
            glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
            glPixelStorei(GL_PACK_SKIP_ROWS, 0);
            glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
            std::vector<float> px(size_t(life.width) * size_t(life.height) * 4);
            glBindTexture(GL_TEXTURE_2D, life.texture);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, px.data());
            glBindTexture(GL_TEXTURE_2D, 0);
            for (size_t i = 0; i < px.size(); i += 4)
                alive += px[i] > 0.0f;
            glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(packBuffer));
            glPixelStorei(GL_PACK_ALIGNMENT, align);
            glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
            glPixelStorei(GL_PACK_SKIP_PIXELS, skipPixels);
            glPixelStorei(GL_PACK_SKIP_ROWS, skipRows);
            glPixelStorei(GL_PACK_SWAP_BYTES, swap);
        }
        if (FILE* f = std::fopen(path, "a"))
        {
            const char* run = std::getenv("FX_DEMO_RUN");
            std::fprintf(f, "%s %d\n", run && *run ? run : "-", alive);
            std::fclose(f);
        }
        return r;
    }
};
FFResult Factory(CFFGLPluginManager** out)
{
    *out = new PieceCountGlimmark();
    return FF_SUCCESS;
}
CFFGLPluginInfo s_info(Factory, "TPC1", "Piece Count Glimmark", 2, 1, 1, 0, FF_EFFECT, "", "");
} // namespace
