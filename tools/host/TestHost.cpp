/*
 * Runs a plugin the way a host application would and records what it does to the GL state. Each
 * context slot owns a render target, input textures and a set of bait objects, and each instance
 * remembers the context it was made in, which is made current before the instance is called. As
 * the observer of plugin_, the host puts odd but legal state in place before a call, takes a
 * snapshot, and afterwards turns GL errors and state differences into violations. The order is
 * Load or Attach, a context, Initialise, a target, then Instantiate, as Start does it; parameters,
 * time and frames follow. Failing methods return false, null, -1, NaN or an empty image and leave
 * a message in error_.
 */
#include "tools/host/TestHost.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace ffglhost
{

using namespace abi;

namespace
{

void LogToStderr(char* text)
{
    if (text) std::fprintf(stderr, "plugin: %s\n", text);
}

std::string CodeLabel(uint32_t code)
{
    return std::string(CodeName(code)) + " (" + std::to_string(code) + ")";
}

GLenum InternalFormat(PixelFormat f)
{
    switch (f)
    {
    case PixelFormat::RGBA16F:
        return GL_RGBA16F;
    case PixelFormat::RGBA32F:
        return GL_RGBA32F;
    default:
        return GL_RGBA8;
    }
}

// Returns 0 after deleting a shader that does not compile; otherwise the caller owns the shader
// and deletes it.
unsigned CompileBaitShader(GLenum type, const char* text)
{
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        glDeleteShader(s);
        return 0;
    }
    return s;
}

std::string Lower(std::string s)
{
    // tolower is undefined for negative values, which a plain char may hold, hence the cast.
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Accepts a whole text that is one finite number, with blanks allowed around it: " 0.5 " passes,
// "0.5x" does not. `out` is written only on success.
bool ParseFloat(const std::string& text, float& out)
{
    if (text.empty()) return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(begin, &end);
    while (end && *end && std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    // The range is checked while the value is still a double, because converting one beyond
    // float's range is undefined. "1e39" is a finite double but above float's maximum of about
    // 3.4e38, so it is refused.
    if (end == begin || (end && *end != '\0') || !std::isfinite(v) ||
        std::fabs(v) > double(std::numeric_limits<float>::max()))
        return false;
    out = float(v);
    return true;
}

} // namespace

TestHost::TestHost(HostOptions options) : options_(options)
{
    plugin_.SetObserver(this);
}

TestHost::~TestHost()
{
    // Instances first, each on its own context; then the library; then the host's GL objects.
    while (!instances_.empty())
        Deinstantiate(instances_.front().id);
    // Skipped when the plugin was never initialised or has already been deinitialised.
    if (initialised_ && plugin_.Loaded()) Deinitialise();
    // From here on no call reaches BeforeCall or AfterCall, which work on the contexts freed
    // below.
    plugin_.SetObserver(nullptr);
    for (ContextSlot& slot : contexts_)
    {
        // GL names belong to their context, so objects are deleted only once it is current. An
        // adopted slot has no gl and uses its callback instead; the context itself stays with
        // whoever supplied it.
        if ((slot.gl && slot.gl->MakeCurrent()) || (slot.adopted && slot.adopted()))
            FreeContextObjects(slot);
        if (slot.gl) slot.gl->Destroy();
    }
    contexts_.clear();
    plugin_.Unload();
}

// Always returns false, so a method can record the message and return in one statement. A later
// failure replaces the message.
bool TestHost::Fail(const std::string& message)
{
    error_ = message;
    return false;
}

// Turns a plugin's result into true or false. With optionalCodesMayFail set, a failing optional
// code counts as success.
bool TestHost::Ok(uint32_t result, uint32_t code)
{
    if (result == kSuccess) return true;
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%08X", result);
    const bool optional = IsOptionalCode(code);
    if (optional && options_.optionalCodesMayFail)
    {
        // Each code is warned about once, so a code that fails on every frame does not flood the
        // output.
        if (std::find(skippedCodes_.begin(), skippedCodes_.end(), code) == skippedCodes_.end())
        {
            skippedCodes_.push_back(code);
            std::fprintf(stderr, "ffgl-host: warning: %s: %s answered %s; optional, going on\n",
                         plugin_.Path().c_str(), CodeLabel(code).c_str(), buf);
        }
        return true;
    }
    return Fail(CodeLabel(code) + " failed (result " + buf + ")" +
                (optional ? "; a plugin may leave this code out" : ""));
}

// ------------------------------------------------------------------------------- set-up

bool TestHost::Load(const std::string& pluginPath)
{
    if (!plugin_.Load(pluginPath)) return Fail(plugin_.Error());
    plugin_.SetLogCallback(&LogToStderr);
    return true;
}

// Takes an entry point directly instead of a file. Unlike Load, it does not route the plugin's log
// to stderr.
bool TestHost::Attach(PlugMainFn plugMain)
{
    if (!plugin_.Attach(plugMain)) return Fail(plugin_.Error());
    return true;
}

// Returns the new context's index, or -1. The context becomes the current one.
int TestHost::CreateContext()
{
    ContextSlot slot;
    slot.gl = std::make_unique<HeadlessGL>();
    if (!slot.gl->Create())
    {
        Fail("cannot create an OpenGL 4.1 core context: " + slot.gl->Error());
        return -1;
    }
    // The debug callback is state of the GL context, so it is installed for each one created here.
    debug_.Install();
    if (!CreateBait(slot))
    {
        Fail("cannot create the host's bait GL objects");
        return -1;
    }
    // The slot joins the list only when complete, so no index refers to a context without its
    // bait.
    contexts_.push_back(std::move(slot));
    current_ = int(contexts_.size()) - 1;
    return current_;
}

// The context must already be current: CreateBait issues GL calls at once, and makeCurrent is only
// kept for later switches.
int TestHost::AdoptCurrentContext(std::function<bool()> makeCurrent)
{
    ContextSlot slot;
    slot.adopted = std::move(makeCurrent);
    if (!slot.adopted)
    {
        Fail("AdoptCurrentContext: no way to make the context current");
        return -1;
    }
    if (!CreateBait(slot))
    {
        Fail("cannot create the host's bait GL objects");
        return -1;
    }
    contexts_.push_back(std::move(slot));
    current_ = int(contexts_.size()) - 1;
    return current_;
}

// An adopted context offers no way to ask, so it is taken to be current.
bool TestHost::SlotIsCurrent(const ContextSlot& slot)
{
    return slot.adopted ? true : slot.gl && slot.gl->IsCurrent();
}

bool TestHost::MakeCurrent(int context)
{
    if (context < 0 || context >= int(contexts_.size()))
        return Fail("no GL context " + std::to_string(context));
    ContextSlot& slot = contexts_[size_t(context)];
    if (slot.adopted)
    {
        if (!slot.adopted())
            return Fail("cannot make context " + std::to_string(context) + " current");
        // current_ changes only after the switch has worked, here and below, so after a failure it
        // still names the previous context.
        current_ = context;
        return true;
    }
    if (!slot.gl) return Fail("no GL context " + std::to_string(context));
    if (!slot.gl->MakeCurrent())
        return Fail("eglMakeCurrent failed for context " + std::to_string(context));
    current_ = context;
    return true;
}

// Only for contexts made by CreateContext, since an adopted one has no HeadlessGL to return. An
// index out of range throws.
HeadlessGL& TestHost::Context(int context)
{
    return *contexts_.at(size_t(context)).gl;
}

TestHost::ContextSlot* TestHost::Current()
{
    if (current_ < 0 || current_ >= int(contexts_.size())) return nullptr;
    return &contexts_[size_t(current_)];
}

bool TestHost::Initialise()
{
    if (!plugin_.Loaded()) return Fail("no plugin loaded");
    if (!Ok(plugin_.Initialise(), kInitialiseV2)) return false;
    initialised_ = true;
    if (options_.callHostInfo) plugin_.SetHostInfo("ffgl-host", "1.0");
    return true;
}

bool TestHost::Deinitialise()
{
    if (!plugin_.Loaded()) return Fail("no plugin loaded");
    // Cleared before the call, so the destructor does not try again when the plugin reports a
    // failure.
    initialised_ = false;
    return Ok(plugin_.Deinitialise(), kDeinitialise);
}

bool TestHost::CreateTarget(int width, int height, PixelFormat format)
{
    ContextSlot* slot = Current();
    if (!slot) return Fail("CreateTarget: no current GL context");
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return Fail("CreateTarget: bad size " + std::to_string(width) + "x" +
                    std::to_string(height));
    // A second call replaces the target; inputs and instances stay.
    if (slot->fbo)
    {
        glDeleteFramebuffers(1, &slot->fbo);
        glDeleteTextures(1, &slot->colour);
        slot->fbo = slot->colour = 0;
    }
    // The bait may have left an unpack buffer bound. The null pointer given to glTexImage2D would
    // then mean offset 0 in that buffer instead of "no data".
    HostUnpackState();
    glGenTextures(1, &slot->colour);
    glBindTexture(GL_TEXTURE_2D, slot->colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(InternalFormat(format)), width, height, 0, GL_RGBA,
                 format == PixelFormat::RGBA8 ? GL_UNSIGNED_BYTE : GL_FLOAT, nullptr);
    // The default minifying filter wants mipmaps, and this texture has one level; with GL_LINEAR
    // it is complete and can be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &slot->fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, slot->fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, slot->colour, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        char buf[80];
        std::snprintf(buf, sizeof buf, "CreateTarget: framebuffer incomplete (0x%04X)", status);
        return Fail(buf);
    }
    slot->width = width;
    slot->height = height;
    slot->format = format;
    // Needs the fbo, which is already stored in the slot. It also puts the draw state back to
    // plain values.
    ClearTarget();
    // The viewport follows the target until SetHostViewport has been called.
    if (!hostViewportSet_) hostViewport_ = Viewport{0, 0, uint32_t(width), uint32_t(height)};
    std::vector<unsigned> errors = DrainGLErrors();
    if (!errors.empty()) return Fail("CreateTarget: " + GLErrorName(errors.front()));
    return true;
}

// Each step relies on the one before. Instantiate comes last because it takes its viewport from
// the target's size.
bool TestHost::Start(const std::string& pluginPath, int width, int height, PixelFormat format)
{
    if (!Load(pluginPath)) return false;
    if (CreateContext() < 0) return false;
    if (!Initialise()) return false;
    if (!CreateTarget(width, height, format)) return false;
    return Instantiate() != nullptr;
}

// ------------------------------------------------------------------------------- bait state

bool TestHost::CreateBait(ContextSlot& slot)
{
    // Builds the objects ApplyHostileState binds. They are real and valid, so the state a plugin
    // meets is legal, only unexpected. The slot's context must be current.
    Bait& b = slot.bait;
    const char* vs = "#version 410 core\nlayout(location = 0) in vec4 p;\n"
                     "void main() { gl_Position = p; }\n";
    const char* fs =
        "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(1.0, 0.0, 1.0, 1.0); }\n";
    GLuint v = CompileBaitShader(GL_VERTEX_SHADER, vs);
    GLuint f = CompileBaitShader(GL_FRAGMENT_SHADER, fs);
    if (!v || !f) return false;
    b.program = glCreateProgram();
    glAttachShader(b.program, v);
    glAttachShader(b.program, f);
    glLinkProgram(b.program);
    // The linked program keeps its own executable, so the shaders can be detached and deleted
    // straight away.
    glDetachShader(b.program, v);
    glDetachShader(b.program, f);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint linked = 0;
    glGetProgramiv(b.program, GL_LINK_STATUS, &linked);
    if (!linked) return false;
    glGenTextures(4, b.textures);
    for (int i = 0; i < 4; ++i)
    {
        // Four distinct colours: texture 0 is (0, 200, 255), texture 3 is (180, 200, 75). The
        // alpha is full in each.
        const unsigned char texel[4] = {uint8_t(60 * i), 200, uint8_t(255 - 60 * i), 255};
        glBindTexture(GL_TEXTURE_2D, b.textures[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.arrayBuffer);
    glGenBuffers(1, &b.elementBuffer);
    // The element buffer binding is part of the vertex array, so the array is bound first. It must
    // also be unbound before anything changes that binding again.
    glBindVertexArray(b.vao);
    const float verts[8] = {0, 0, 0, 1, 0, 0, 0, 1};
    glBindBuffer(GL_ARRAY_BUFFER, b.arrayBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof verts, verts, GL_STATIC_DRAW);
    const unsigned short idx[3] = {0, 1, 0};
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.elementBuffer); // stays with the bait VAO
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof idx, idx, GL_STATIC_DRAW);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glGenBuffers(1, &b.uniformBuffer);
    glBindBuffer(GL_UNIFORM_BUFFER, b.uniformBuffer);
    // 1024 bytes leave room for the range ApplyHostileState binds, bytes 256 to 767.
    glBufferData(GL_UNIFORM_BUFFER, 1024, nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    // Sampler objects override every texture's own filtering and wrapping on their unit.
    glGenSamplers(2, b.samplers);
    for (GLuint sampler : b.samplers)
    {
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    glGenRenderbuffers(1, &b.renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, b.renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 2, 2);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // An error in any step above makes the whole set-up fail.
    return DrainGLErrors().empty();
}

// The slot's context must be current, or the names would be deleted in another one.
void TestHost::FreeContextObjects(ContextSlot& slot)
{
    for (Input& in : slot.inputs)
        glDeleteTextures(1, &in.texture);
    slot.inputs.clear();
    if (slot.fbo) glDeleteFramebuffers(1, &slot.fbo);
    if (slot.colour) glDeleteTextures(1, &slot.colour);
    slot.fbo = slot.colour = 0;
    Bait& b = slot.bait;
    // A program in use is only marked for deletion, so it is released first.
    glUseProgram(0);
    glBindVertexArray(0);
    for (int u = 0; u < GLStateSnapshot::kUnits; ++u)
        glBindSampler(GLuint(u), 0);
    if (b.samplers[0]) glDeleteSamplers(2, b.samplers);
    if (b.program) glDeleteProgram(b.program);
    // GL ignores names that are 0, so this also works on a set that was only partly built.
    glDeleteTextures(4, b.textures);
    if (b.vao) glDeleteVertexArrays(1, &b.vao);
    if (b.arrayBuffer) glDeleteBuffers(1, &b.arrayBuffer);
    if (b.elementBuffer) glDeleteBuffers(1, &b.elementBuffer);
    if (b.uniformBuffer) glDeleteBuffers(1, &b.uniformBuffer);
    if (b.renderbuffer) glDeleteRenderbuffers(1, &b.renderbuffer);
    // Back to zero names, so a second call has nothing left to delete.
    b = Bait{};
}

// Runs before each outermost plugin call and in ExpectedHostState. The framebuffer and viewport
// are part of the normal contract and are set even with hostileState off.
void TestHost::ApplyHostileState(ContextSlot& slot)
{
    const Viewport& vp = hostViewport_;
    glBindFramebuffer(GL_FRAMEBUFFER, slot.fbo);
    glViewport(GLint(vp.x), GLint(vp.y), GLsizei(vp.width), GLsizei(vp.height));
    if (!options_.hostileState) return;
    const Bait& b = slot.bait;
    glUseProgram(b.program);
    // Units 0, 2, 5, 9 and 15 get a texture and the others none, so bindings left behind on
    // scattered units show. Samplers alternate: even units get samplers[0], odd ones samplers[1].
    for (int u = 0; u < GLStateSnapshot::kUnits; ++u)
    {
        GLuint tex = 0;
        switch (u)
        {
        case 0:
            tex = b.textures[0];
            break;
        case 2:
            tex = b.textures[1];
            break;
        case 5:
            tex = b.textures[2];
            break;
        case 9:
            tex = b.textures[3];
            break;
        case 15:
            tex = b.textures[0];
            break;
        default:
            break;
        }
        glActiveTexture(GL_TEXTURE0 + GLenum(u));
        glBindTexture(GL_TEXTURE_2D, tex);
        glBindSampler(GLuint(u), options_.samplerBait ? b.samplers[u & 1] : 0);
    }
    // A unit other than 0 is left active, so a plugin that binds a texture without choosing its
    // unit changes unit 5.
    glActiveTexture(GL_TEXTURE5);
    glBindVertexArray(b.vao); // brings the bait element buffer
    glBindBuffer(GL_ARRAY_BUFFER, b.arrayBuffer);
    if (options_.blendBait)
    {
        glEnable(GL_BLEND);
        // With a blend colour of all ones the source factor is 1 and the destination factor 0.
        // Source 0.5 over 0.25 gives 0.5 x 1 - 0.25 x 0 = 0.5. The picture changes only for a
        // plugin that sets some of the blend state and relies on defaults for the rest.
        glBlendFuncSeparate(GL_CONSTANT_COLOR, GL_ONE_MINUS_CONSTANT_ALPHA, GL_CONSTANT_ALPHA,
                            GL_ONE_MINUS_CONSTANT_ALPHA);
        glBlendEquation(GL_FUNC_SUBTRACT); // source x 1 - destination x 0: still the source
        glBlendColor(1.0f, 1.0f, 1.0f, 1.0f);
    }
    else
    {
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
        glBlendEquation(GL_FUNC_ADD);
        glBlendColor(0, 0, 0, 0);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    // The box is set even though the test is off here; the draw bait below turns the test on with
    // this same box.
    glScissor(1, 2, 3, 4);
    // Read-back state a host may leave set: a bound pack buffer, odd store settings, clamping.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, b.uniformBuffer);
    // While this is bound, GL reads the data pointer of a texture upload as an offset into the
    // buffer.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, b.uniformBuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 7);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 2);
    glPixelStorei(GL_PACK_SKIP_ROWS, 1);
    glPixelStorei(GL_PACK_SWAP_BYTES, GL_TRUE);
    glClampColor(GL_CLAMP_READ_COLOR, GL_TRUE);
    glBindBuffer(GL_COPY_WRITE_BUFFER, b.uniformBuffer);
    // A range of the host's own block data on binding point 0, and another generic binding.
    glBindBufferRange(GL_UNIFORM_BUFFER, 0, b.uniformBuffer, 256, 512);
    // glBindBufferRange sets the generic binding as well; clearing that one leaves binding point 0
    // in place, so the two differ.
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    if (!options_.drawBait) return;
    // What a host's own scene drawing may leave on, every switch away from its default.
    glClearColor(0.2f, 0.4f, 0.6f, 0.8f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glDepthMask(GL_FALSE);
    // Front and back masks differ, so code that saves one of them and writes it back to both is
    // noticed.
    glStencilMaskSeparate(GL_FRONT, 0x5A);
    glStencilMaskSeparate(GL_BACK, 0xA5);
    for (int i = 0; i < GLStateSnapshot::kCaps; ++i)
    {
        // Multisampling and dithering are on by default in GL and other capabilities are off, so
        // each is set to the opposite.
        const GLenum cap = GLenum(GLStateSnapshot::kCapNames[i]);
        if (cap == GL_MULTISAMPLE || cap == GL_DITHER)
            glDisable(cap);
        else
            glEnable(cap);
    }
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST); // box (1,2,3,4)
    // With culling enabled this drops every triangle, so a plugin that draws must set its own
    // culling.
    glCullFace(GL_FRONT_AND_BACK);
    glLogicOp(GL_COPY_INVERTED);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 5);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 1);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 3);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 9);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_TRUE);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_TRUE);
    glBindRenderbuffer(GL_RENDERBUFFER, b.renderbuffer);
    const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    // Draw and read buffers belong to the bound framebuffer, here the target. They stay with it
    // until HostDrawState or ReadPixels sets them again.
    glDrawBuffers(2, buffers);
    glReadBuffer(GL_NONE);
}

namespace
{
// The unpack store at GL's defaults (the buffer binding is left as it is).
void DefaultUnpackStore()
{
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
}
} // namespace

void TestHost::HostUnpackState()
{
    // Needed before any upload from client memory: with a buffer bound, the pointer would be taken
    // as an offset into it.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    DefaultUnpackStore();
}

// Undoes the draw bait so the host's own clears and draws work as usual. It covers the state
// ApplyHostileState changes under drawBait, apart from the clear colour, so a new item there
// usually needs its counterpart here.
void TestHost::HostDrawState()
{
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(~0u);
    for (int i = 0; i < GLStateSnapshot::kCaps; ++i)
    {
        const GLenum cap = GLenum(GLStateSnapshot::kCapNames[i]);
        if (cap == GL_MULTISAMPLE || cap == GL_DITHER)
            glEnable(cap);
        else
            glDisable(cap);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glCullFace(GL_BACK);
    glLogicOp(GL_COPY);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // The store only: the unpack buffer stays bound, as the host left it.
    DefaultUnpackStore();
    GLint fbo = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fbo);
    // The default framebuffer has no colour attachments, so naming one would be a GL error; its
    // buffers are left alone. The same goes for the read side.
    if (fbo != 0)
    {
        const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0, GL_NONE};
        glDrawBuffers(2, buffers);
    }
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &fbo);
    if (fbo != 0) glReadBuffer(GL_COLOR_ATTACHMENT0);
}

// The current context's input textures, which go into the snapshots before and after a call so
// that changes to them can be compared.
std::vector<unsigned> TestHost::WatchedTextures() const
{
    std::vector<unsigned> names;
    if (current_ < 0 || current_ >= int(contexts_.size())) return names;
    for (const Input& in : contexts_[size_t(current_)].inputs)
        names.push_back(in.texture);
    return names;
}

// Not a mere query: it puts the state on the current context and then captures it. Without a
// context the snapshot is empty.
GLStateSnapshot TestHost::ExpectedHostState()
{
    ContextSlot* slot = Current();
    if (!slot) return GLStateSnapshot{};
    ApplyHostileState(*slot);
    return GLStateSnapshot::Capture(WatchedTextures());
}

// Stops CreateTarget from replacing the viewport. A call on a known instance still switches to
// that instance's own.
void TestHost::SetHostViewport(const Viewport& viewport)
{
    hostViewport_ = viewport;
    hostViewportSet_ = true;
}

void TestHost::BeforeCall(uint32_t code, void* instance)
{
    (void)code;
    // Calls can nest. Only the outermost one sets up and checks, but each is counted so that
    // AfterCall can find the matching end.
    if (callDepth_++ > 0) return;
    // Cleared first, so that after an early return AfterCall does not compare against an old
    // snapshot.
    checking_ = false;
    // FindInstance maps null to the primary instance. A call that carries no instance must not
    // switch contexts for that reason, so null is handled here.
    if (InstanceSlot* inst = instance ? FindInstance(instance) : nullptr)
    {
        if (inst->context != current_) MakeCurrent(inst->context);
        hostViewport_ = inst->viewport;
    }
    ContextSlot* slot = Current();
    if (!slot || !SlotIsCurrent(*slot)) return;
    DrainGLErrors(); // the host's own, not the plugin's
    ApplyHostileState(*slot);
    // Drops messages caused by the host's own set-up, so AfterCall blames the plugin only for its
    // own.
    debug_.Clear();
    if (options_.checkState)
    {
        // The snapshot is read back from GL after the set-up, so both sides of the comparison come
        // from the same queries. Errors raised by the capture itself are then drained.
        before_ = GLStateSnapshot::Capture(WatchedTextures());
        DrainGLErrors();
        checking_ = true;
    }
}

void TestHost::AfterCall(uint32_t code, void* instance, Mixed result)
{
    (void)instance;
    (void)result;
    if (--callDepth_ > 0) return;
    // Debug messages are recorded even when checkState is off.
    for (const std::string& m : debug_.Take())
        violations_.push_back({code, CodeLabel(code) + ": " + m});
    if (!checking_)
    {
        if (options_.hostileState && options_.drawBait && Current() && Current()->gl &&
            Current()->gl->IsCurrent())
            HostDrawState();
        return;
    }
    checking_ = false;
    // Errors are fetched before the second snapshot, so its queries cannot add to what the plugin
    // left.
    const std::vector<unsigned> errors = DrainGLErrors();
    const GLStateSnapshot after = GLStateSnapshot::Capture(WatchedTextures());
    for (unsigned e : errors)
        violations_.push_back({code, CodeLabel(code) + ": left " + GLErrorName(e)});
    const std::string diff = DiffGLState(before_, after);
    if (!diff.empty())
    {
        // The difference has one line per item, and each becomes a violation of its own.
        std::istringstream lines(diff);
        std::string line;
        while (std::getline(lines, line))
            violations_.push_back({code, CodeLabel(code) + ": " + line});
        // Once reported, the change is undone, so it does not leak into what the host does next.
        before_.Apply();
        DrainGLErrors();
    }
    // Only after the comparison; earlier, the host's own reset would appear as a change by the
    // plugin.
    if (options_.hostileState && options_.drawBait) HostDrawState();
}

std::string TestHost::ViolationReport() const
{
    std::string out;
    for (const Violation& v : violations_)
        out += v.description + "\n";
    return out;
}

GLObjectCounts TestHost::LiveObjects(unsigned maxName)
{
    return CountLiveGLObjects(maxName);
}

// ------------------------------------------------------------------------------- inputs

int TestHost::AddInput(const Image& image, const InputOptions& options)
{
    // Adds a texture to the current context and returns its index there, or -1. The hardware size
    // may exceed the image, as with hosts that pad their textures.
    ContextSlot* slot = Current();
    if (!slot)
    {
        Fail("AddInput: no current GL context");
        return -1;
    }
    if (image.Empty() || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4)
    {
        Fail("AddInput: empty or malformed image");
        return -1;
    }
    // Zero or a negative size means the image's own. A 100x50 image with a hardware size of 128x64
    // gives a 128x64 texture whose record holds both sizes.
    const int hw = options.hardwareWidth > 0 ? options.hardwareWidth : image.width;
    const int hh = options.hardwareHeight > 0 ? options.hardwareHeight : image.height;
    if (hw < image.width || hh < image.height)
    {
        Fail("AddInput: hardware size smaller than the image");
        return -1;
    }
    // The image starts at texel (0, 0) and the rest keeps the padding colour, so a plugin that
    // samples beyond the image's share picks that colour up.
    Image padded(hw, hh);
    padded.Fill(options.padding[0], options.padding[1], options.padding[2], options.padding[3]);
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.At(0, y), size_t(image.width) * 4, padded.At(0, y));

    Input in;
    in.format = options.format;
    glGenTextures(1, &in.texture);
    glBindTexture(GL_TEXTURE_2D, in.texture);
    HostUnpackState();
    if (options.format == PixelFormat::RGBA8)
    {
        std::vector<uint8_t> bytes(padded.rgba.size());
        for (size_t i = 0; i < bytes.size(); ++i)
        {
            const float v = padded.rgba[i];
            // Written as !(v > 0) so that NaN becomes 0 along with negative values. 0.5 x 255 =
            // 127.5 rounds to 128, and anything from 1 up gives 255.
            bytes[i] = uint8_t(!(v > 0.0f) ? 0 : v >= 1.0f ? 255 : std::lround(v * 255.0f));
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, hw, hh, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     bytes.data());
    }
    else
    {
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(InternalFormat(options.format)), hw, hh, 0, GL_RGBA,
                     GL_FLOAT, padded.rgba.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Declares level 0 the last one, so the texture stays complete even if a mipmap filter is set
    // on it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    in.record = Texture{uint32_t(image.width), uint32_t(image.height), uint32_t(hw), uint32_t(hh),
                        in.texture};
    const std::vector<unsigned> errors = DrainGLErrors();
    // On an error the texture is deleted and nothing is added, so the existing indices stay as
    // they are.
    if (!errors.empty())
    {
        glDeleteTextures(1, &in.texture);
        Fail("AddInput: " + GLErrorName(errors.front()));
        return -1;
    }
    slot->inputs.push_back(in);
    return int(slot->inputs.size()) - 1;
}

// Writes new pixels into the same texture, so its name and record stay valid. Only the image area
// is replaced; the padding keeps its colour.
bool TestHost::UpdateInput(int index, const Image& image)
{
    ContextSlot* slot = Current();
    if (!slot || index < 0 || index >= int(slot->inputs.size()))
        return Fail("UpdateInput: no input " + std::to_string(index));
    const Input& in = slot->inputs[size_t(index)];
    // The record's width and height are the image's, not the hardware size, so the new image must
    // match the first one exactly.
    if (uint32_t(image.width) != in.record.width || uint32_t(image.height) != in.record.height ||
        image.rgba.size() != size_t(image.width) * size_t(image.height) * 4)
        return Fail("UpdateInput: size differs from the input's");
    glBindTexture(GL_TEXTURE_2D, in.texture);
    HostUnpackState();
    if (in.format == PixelFormat::RGBA8)
    {
        std::vector<uint8_t> bytes(image.rgba.size());
        for (size_t i = 0; i < bytes.size(); ++i)
        {
            const float v = image.rgba[i];
            bytes[i] = uint8_t(!(v > 0.0f) ? 0 : v >= 1.0f ? 255 : std::lround(v * 255.0f));
        }
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, GL_RGBA,
                        GL_UNSIGNED_BYTE, bytes.data());
    }
    else
    {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, GL_RGBA, GL_FLOAT,
                        image.rgba.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    const std::vector<unsigned> errors = DrainGLErrors();
    if (!errors.empty()) return Fail("UpdateInput: " + GLErrorName(errors.front()));
    return true;
}

// Affects the current context only. Indices handed out earlier are void, and the next AddInput
// starts again at 0.
void TestHost::ClearInputs()
{
    ContextSlot* slot = Current();
    if (!slot) return;
    for (Input& in : slot->inputs)
        glDeleteTextures(1, &in.texture);
    slot->inputs.clear();
}

int TestHost::InputCount() const
{
    if (current_ < 0 || current_ >= int(contexts_.size())) return 0;
    return int(contexts_[size_t(current_)].inputs.size());
}

// A bad index or a missing context gives an empty record and sets no error.
Texture TestHost::InputRecord(int index) const
{
    if (current_ < 0 || current_ >= int(contexts_.size())) return Texture{};
    const auto& inputs = contexts_[size_t(current_)].inputs;
    if (index < 0 || index >= int(inputs.size())) return Texture{};
    return inputs[size_t(index)].record;
}

// ------------------------------------------------------------------------------- instances

TestHost::InstanceSlot* TestHost::FindInstance(void* instance)
{
    // Null stands for the primary instance, the oldest one still alive. The methods below that
    // take an instance rely on this.
    if (!instance) return instances_.empty() ? nullptr : &instances_.front();
    for (InstanceSlot& s : instances_)
        if (s.id == instance) return &s;
    return nullptr;
}

// The common entry to calls on an instance: it resolves the pointer and makes the instance's
// context current. That context stays current afterwards. The slot points into instances_, so it
// must not be used after an instance is added or removed.
bool TestHost::EnterInstance(void* instance, InstanceSlot*& slot, const char* what)
{
    slot = FindInstance(instance);
    if (!slot) return Fail(std::string(what) + ": no such instance");
    if (slot->context != current_ && !MakeCurrent(slot->context)) return false;
    return true;
}

void* TestHost::Instantiate()
{
    ContextSlot* slot = Current();
    if (!slot)
    {
        Fail("Instantiate: no current GL context");
        return nullptr;
    }
    return Instantiate(Viewport{0, 0, uint32_t(slot->width), uint32_t(slot->height)});
}

void* TestHost::Instantiate(const Viewport& viewport)
{
    if (!plugin_.Loaded())
    {
        Fail("no plugin loaded");
        return nullptr;
    }
    if (!Current())
    {
        Fail("Instantiate: no current GL context");
        return nullptr;
    }
    // The new instance is not in the list yet, so BeforeCall cannot take the viewport from its
    // slot and uses this value.
    hostViewport_ = viewport;
    void* id = plugin_.InstantiateGL(viewport);
    if (!id)
    {
        Fail(CodeLabel(kInstantiateGL) + " failed");
        return nullptr;
    }
    // Ties the instance to the context current now; later calls switch back to it.
    instances_.push_back(InstanceSlot{id, current_, viewport});
    return id;
}

bool TestHost::Deinstantiate(void* instance)
{
    InstanceSlot* slot = nullptr;
    if (!EnterInstance(instance, slot, "Deinstantiate")) return false;
    // Copied because the slot it comes from disappears with the erase below.
    void* id = slot->id;
    const uint32_t r = plugin_.DeinstantiateGL(id);
    // The instance is forgotten whatever the plugin answers. If it was the primary one, the next
    // oldest takes its place.
    instances_.erase(std::remove_if(instances_.begin(), instances_.end(),
                                    [id](const InstanceSlot& s) { return s.id == id; }),
                     instances_.end());
    return Ok(r, kDeinstantiateGL);
}

void* TestHost::Primary() const
{
    return instances_.empty() ? nullptr : instances_.front().id;
}

std::vector<void*> TestHost::Instances() const
{
    std::vector<void*> ids;
    for (const InstanceSlot& s : instances_)
        ids.push_back(s.id);
    return ids;
}

// The slot is updated before the call because BeforeCall takes the GL viewport from it. It keeps
// the new value even if the plugin refuses.
bool TestHost::Resize(const Viewport& viewport, void* instance)
{
    InstanceSlot* slot = nullptr;
    if (!EnterInstance(instance, slot, "Resize")) return false;
    slot->viewport = viewport; // the host has moved to the new viewport when it calls resize
    return Ok(plugin_.Resize(slot->id, viewport), kResize);
}

bool TestHost::Connect(void* instance)
{
    InstanceSlot* slot = nullptr;
    if (!EnterInstance(instance, slot, "Connect")) return false;
    return Ok(plugin_.Connect(slot->id), kConnect);
}

bool TestHost::Disconnect(void* instance)
{
    InstanceSlot* slot = nullptr;
    if (!EnterInstance(instance, slot, "Disconnect")) return false;
    return Ok(plugin_.Disconnect(slot->id), kDisconnect);
}

// ------------------------------------------------------------------------------- parameters

int TestHost::ParamIndex(const std::string& name) const
{
    return plugin_.FindParameter(name);
}

bool TestHost::SetParam(uint32_t index, float value, void* instance)
{
    InstanceSlot* slot = nullptr;
    if (!EnterInstance(instance, slot, "SetParam")) return false;
    const uint32_t r = plugin_.SetParameter(slot->id, index, value);
    // The result is tested directly and not through Ok, so a failure here counts even when
    // optional codes may fail.
    if (r != kSuccess) return Fail("set parameter (8) failed for index " + std::to_string(index));
    return true;
}

bool TestHost::SetParam(const std::string& name, float value, void* instance)
{
    const int index = ParamIndex(name);
    if (index < 0) return Fail("no parameter named '" + name + "'");
    return SetParam(uint32_t(index), value, instance);
}

// Matches the entry's text exactly, case included; ResolveParamText is the more lenient way.
bool TestHost::SetOption(const std::string& name, const std::string& entry, void* instance)
{
    const int index = ParamIndex(name);
    if (index < 0) return Fail("no parameter named '" + name + "'");
    if (plugin_.ParameterType(uint32_t(index)) != kTypeOption)
        return Fail(name + " is not an option parameter");
    const uint32_t n = plugin_.NumParameterElements(uint32_t(index));
    std::string list;
    for (uint32_t e = 0; e < n && e < 4096; ++e)
    {
        const std::string text = plugin_.ParameterElementName(uint32_t(index), e).value_or("");
        if (text == entry)
        {
            // An entry's value need not be its position; the index is used only when the plugin
            // gives no value.
            const float v = plugin_.ParameterElementValue(uint32_t(index), e).value_or(float(e));
            return SetParam(uint32_t(index), v, instance);
        }
        list += (e ? ", \"" : "\"") + text + "\"";
    }
    return Fail(name + ": no entry \"" + entry + "\" (entries: " + list + ")");
}

// Turns a name and a text into an index and a value without touching an instance or sending
// anything. `value` is written only on success; `index` is set as soon as the name is found.
bool TestHost::ResolveParamText(const std::string& name, const std::string& text, uint32_t& index,
                                float& value)
{
    int found = ParamIndex(name);
    // The name as given is tried first, then with underscores for spaces, so "Debris On" finds
    // "Debris_On".
    if (found < 0 && name.find(' ') != std::string::npos)
    {
        std::string underscored = name;
        std::replace(underscored.begin(), underscored.end(), ' ', '_');
        found = ParamIndex(underscored);
    }
    if (found < 0)
    {
        std::string names;
        const uint32_t n = plugin_.NumParameters();
        for (uint32_t i = 0; i < n && i < 4096; ++i)
            names += (i ? ", " : "") + plugin_.ParameterName(i).value_or("?");
        return Fail("no parameter named '" + name + "' (parameters: " + names + ")");
    }
    index = uint32_t(found);
    const uint32_t type = plugin_.ParameterType(index);
    if (type == kTypeOption)
    {
        const uint32_t n = plugin_.NumParameterElements(index);
        std::vector<std::string> entries;
        for (uint32_t e = 0; e < n && e < 4096; ++e)
            entries.push_back(plugin_.ParameterElementName(index, e).value_or(""));
        auto valueOf = [&](uint32_t e)
        { return plugin_.ParameterElementValue(index, e).value_or(float(e)); };
        // Exact text comes first, then text without regard to case, then a position. With the
        // entries "1", "2" and "4", the text "2" picks the second entry and not position 2.
        for (uint32_t e = 0; e < entries.size(); ++e)
            if (entries[e] == text) return value = valueOf(e), true;
        for (uint32_t e = 0; e < entries.size(); ++e)
            if (Lower(entries[e]) == Lower(text)) return value = valueOf(e), true;
        float v = 0;
        // A position must be whole and below the number of entries: with three entries "2" is
        // accepted, while "3", "-1" and "1.5" are not.
        if (ParseFloat(text, v) && v >= 0 && v == std::floor(v) && v < float(entries.size()))
            return value = valueOf(uint32_t(v)), true;
        std::string list;
        for (size_t e = 0; e < entries.size(); ++e)
            list += (e ? ", \"" : "\"") + entries[e] + "\"";
        return Fail(name + ": no entry \"" + text + "\" (entries: " + list + ", or 0.." +
                    std::to_string(entries.empty() ? 0 : entries.size() - 1) + ")");
    }
    if (type == kTypeBoolean || type == kTypeEvent)
    {
        // Any other text goes on to the number check below, so "1" and "0" work as well.
        const std::string t = Lower(text);
        if (t == "true" || t == "on" || t == "yes") return value = 1.0f, true;
        if (t == "false" || t == "off" || t == "no") return value = 0.0f, true;
    }
    float v = 0;
    if (!ParseFloat(text, v)) return Fail(name + ": '" + text + "' is not a number");
    float lo = 0, hi = 1;
    if (plugin_.ParameterRange(index, lo, hi))
    {
        // Allows for rounding in values that were written as text: 0.000001 for a range of 0 to 1,
        // 0.001 for 0 to 1000. A range given in reverse works because of the min and max. A value
        // within the slack is passed on as it is, not clamped.
        const float slack = 1e-6f * std::max(1.0f, std::fabs(hi - lo));
        if (v < std::min(lo, hi) - slack || v > std::max(lo, hi) + slack)
        {
            char buf[160];
            std::snprintf(buf, sizeof buf, "%s: %g is outside its range %g .. %g", name.c_str(),
                          double(v), double(lo), double(hi));
            return Fail(buf);
        }
    }
    value = v;
    return true;
}

bool TestHost::SetParamText(const std::string& name, const std::string& text, void* instance)
{
    uint32_t index = 0;
    float value = 0;
    if (!ResolveParamText(name, text, index, value)) return false;
    return SetParam(index, value, instance);
}

// NaN stands for both an unknown instance and a value the plugin does not give; only the first
// sets error_.
float TestHost::GetParam(uint32_t index, void* instance)
{
    InstanceSlot* slot = nullptr;
    if (!EnterInstance(instance, slot, "GetParam")) return std::numeric_limits<float>::quiet_NaN();
    return plugin_.GetParameter(slot->id, index).value_or(std::numeric_limits<float>::quiet_NaN());
}

float TestHost::GetParam(const std::string& name, void* instance)
{
    const int index = ParamIndex(name);
    if (index < 0)
    {
        Fail("no parameter named '" + name + "'");
        return std::numeric_limits<float>::quiet_NaN();
    }
    return GetParam(uint32_t(index), instance);
}

// ------------------------------------------------------------------------------- clock

bool TestHost::SetTime(double seconds, void* instance)
{
    InstanceSlot* slot = nullptr;
    if (!EnterInstance(instance, slot, "SetTime")) return false;
    return Ok(plugin_.SetTime(slot->id, seconds), kSetTime);
}

bool TestHost::SetBeat(float bpm, float barPhase, void* instance)
{
    InstanceSlot* slot = nullptr;
    if (!EnterInstance(instance, slot, "SetBeat")) return false;
    return Ok(plugin_.SetBeatInfo(slot->id, bpm, barPhase), kSetBeatInfo);
}

// ------------------------------------------------------------------------------- frames

bool TestHost::Process(void* instance)
{
    InstanceSlot* slot = nullptr;
    if (!EnterInstance(instance, slot, "Process")) return false;
    std::vector<int> all;
    // Takes every input of the instance's own context, in the order they were added.
    for (int i = 0; i < int(contexts_[size_t(slot->context)].inputs.size()); ++i)
        all.push_back(i);
    return ProcessInputs(all, slot->id);
}

bool TestHost::ProcessInputs(const std::vector<int>& inputs, void* instance)
{
    InstanceSlot* slot = nullptr;
    if (!EnterInstance(instance, slot, "Process")) return false;
    ContextSlot& ctx = contexts_[size_t(slot->context)];
    // Copies of the records, so whatever the plugin writes to them does not reach the stored
    // inputs.
    std::vector<Texture> records;
    for (int i : inputs)
    {
        if (i < 0 || i >= int(ctx.inputs.size()))
            return Fail("Process: no input " + std::to_string(i));
        records.push_back(ctx.inputs[size_t(i)].record);
    }
    // Pointers are taken only once records is complete, as a growing vector moves its elements.
    std::vector<Texture*> pointers;
    for (Texture& t : records)
        pointers.push_back(&t);
    FrameRecord frame;
    frame.numInputTextures = uint32_t(pointers.size());
    frame.inputTextures = pointers.empty() ? nullptr : pointers.data();
    frame.hostFBO = ctx.fbo;
    return Ok(plugin_.ProcessOpenGL(slot->id, frame), kProcessOpenGL);
}

// Passes a record made by the caller and returns the plugin's raw result, bypassing Ok. kFail may
// also mean that the instance was not found.
uint32_t TestHost::ProcessRecord(const FrameRecord& record, void* instance)
{
    InstanceSlot* slot = nullptr;
    if (!EnterInstance(instance, slot, "Process")) return kFail;
    return plugin_.ProcessOpenGL(slot->id, record);
}

// The time goes first so that the frame is drawn for it; if setting it fails, nothing is drawn.
bool TestHost::RenderAt(double seconds, void* instance)
{
    return SetTime(seconds, instance) && Process(instance);
}

void TestHost::ClearTarget(float r, float g, float b, float a)
{
    ContextSlot* slot = Current();
    if (!slot || !slot->fbo) return;
    glBindFramebuffer(GL_FRAMEBUFFER, slot->fbo);
    // glClear obeys the scissor box and the colour mask. With the draw bait still on it would
    // touch 3x4 pixels at (1, 2) and leave alpha alone. This comes after the bind because it also
    // sets the bound framebuffer's draw buffers.
    HostDrawState();
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
}

Image TestHost::ReadPixels()
{
    ContextSlot* slot = Current();
    if (!slot || !slot->fbo)
    {
        Fail("ReadPixels: no target");
        return Image{};
    }
    Image out(slot->width, slot->height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, slot->fbo);
    // The draw bait may have set the target's read buffer to none, which would make the read fail.
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // These lines undo the pack settings ApplyHostileState leaves, which would otherwise shift,
    // skip or swap the pixels.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
    // GL's default: values from a float target are not clamped, so those above 1 survive.
    glClampColor(GL_CLAMP_READ_COLOR, GL_FIXED_ONLY);
    // With a pack buffer bound, the pointer below would be an offset into it and the image would
    // stay unfilled.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glReadPixels(0, 0, slot->width, slot->height, GL_RGBA, GL_FLOAT, out.rgba.data());
    // On an error the image is still returned at full size, so the caller has to look at the error
    // message.
    const std::vector<unsigned> errors = DrainGLErrors();
    if (!errors.empty()) Fail("ReadPixels: " + GLErrorName(errors.front()));
    return out;
}

// Gives 0 when no context is current, as do the three getters below.
unsigned TestHost::TargetFramebuffer() const
{
    return current_ >= 0 && current_ < int(contexts_.size()) ? contexts_[size_t(current_)].fbo : 0;
}

unsigned TestHost::TargetTexture() const
{
    return current_ >= 0 && current_ < int(contexts_.size()) ? contexts_[size_t(current_)].colour
                                                             : 0;
}

int TestHost::TargetWidth() const
{
    return current_ >= 0 && current_ < int(contexts_.size()) ? contexts_[size_t(current_)].width
                                                             : 0;
}

int TestHost::TargetHeight() const
{
    return current_ >= 0 && current_ < int(contexts_.size()) ? contexts_[size_t(current_)].height
                                                             : 0;
}

} // namespace ffglhost
