// The kit's plugin classes.
#include "kit/Plugin.h"

#include "kit/GL.h"
#include "kit/GlewInit.h"
#include "kit/Log.h"
#include "kit/Scopes.h"

#include <cmath>
#include <cstring>

// ---------------------------------------------------------------- CFFGLPluginManager

CFFGLPluginManager::CFFGLPluginManager() = default;
CFFGLPluginManager::~CFFGLPluginManager() = default;

// The list keeps ownership; the pointer is null for an index past the end, which the callers below
// test for.
ffglqs::Param* CFFGLPluginManager::GetParam(FFUInt32 index) const
{
    return index < params.size() ? params[index].get() : nullptr;
}

// Looks in the address-keyed cache first, then searches the list by text and stores the result.
// When two parameters share a name, the first registered wins.
ffglqs::Param* CFFGLPluginManager::FindParam(const char* name) const
{
    if (!name) return nullptr;
    // A changed parameter count empties the cache, since a name stored as missing may now exist.
    if (foundFor != params.size())
    {
        found.Clear();
        foundFor = params.size();
    }
    // A remembered answer is checked against the text, so a name whose memory was reused for
    // another text is never answered wrongly.
    ffglqs::Param** known = found.Find(name);
    // A stored null does not return here, so a name without a parameter is searched for again at
    // each call.
    if (known && *known && (*known)->name == name) return *known;
    ffglqs::Param* hit = nullptr;
    for (const auto& p : params)
        if (p->name == name)
        {
            hit = p.get();
            break;
        }
    // Insert refuses a key that is already there, so a stale entry is overwritten in place. When
    // the table is full Insert stores nothing and the answer is still right, only slower.
    if (known)
        *known = hit;
    else
        found.Insert(name, hit);
    return hit;
}

const char* CFFGLPluginManager::GetParamNameField(FFUInt32 index)
{
    ffglqs::Param* p = GetParam(index);
    if (!p) return nullptr;
    // The buffer is a member, so the next call overwrites the text returned before. Zeroing it and
    // copying one byte less than its size keeps the terminator when a long name is cut.
    std::memset(nameField, 0, sizeof(nameField));
    std::strncpy(nameField, p->name.c_str(), sizeof(nameField) - 1);
    return nameField;
}

FFResult CFFGLPluginManager::SetFloatParameter(FFUInt32 index, float value)
{
    ffglqs::Param* p = GetParam(index);
    if (!p) return FF_FAIL;
    // A NaN or infinity is refused by the parameter, which keeps its old value; other values are
    // brought into its range.
    return p->SetValue(value) ? FF_SUCCESS : FF_FAIL;
}

float CFFGLPluginManager::GetFloatParameter(FFUInt32 index)
{
    ffglqs::Param* p = GetParam(index);
    return p ? p->value : 0.0f;
}

const char* CFFGLPluginManager::GetParameterDisplay(FFUInt32 index)
{
    ffglqs::Param* p = GetParam(index);
    if (!p) return nullptr;
    // Written into one member buffer, so the text holds only until the next call.
    p->FormatValue(displayText, sizeof(displayText));
    return displayText;
}

FFResult CFFGLPluginManager::SetParamElementValue(FFUInt32 index, FFUInt32 element, float value)
{
    // Options select an entry by element; their entry values themselves are fixed.
    auto* opt = dynamic_cast<ffglqs::ParamOption*>(GetParam(index));
    if (!opt || element >= opt->options.size() || !std::isfinite(value)) return FF_FAIL;
    // The entry's own value is stored, not the one passed in: element 2 with value 0.7 selects
    // entry 2.
    return opt->SetValue(opt->options[element].value) ? FF_SUCCESS : FF_FAIL;
}

FFUInt32 CFFGLPluginManager::GetInputStatus(FFUInt32 channel)
{
    // With one input allowed, channel 0 gives 1 and channel 1 gives FF_FAIL.
    return channel < maxInputs ? 1u : FF_FAIL;
}

// ---------------------------------------------------------------- CFFGLPlugin

FFResult CFFGLPlugin::InitGL(const FFGLViewportStruct* vp)
{
    if (!vp) return FF_FAIL;
    viewport = *vp;
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::DeInitGL()
{
    glReady = false;
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::ProcessOpenGL(ProcessOpenGLStruct*)
{
    return FF_FAIL;
}

FFResult CFFGLPlugin::SetTime(double)
{
    return FF_FAIL;
}

FFResult CFFGLPlugin::SetBeatInfo(float, float)
{
    return FF_FAIL;
}

FFResult CFFGLPlugin::SetHostInfo(const char*, const char*)
{
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::SetSampleRate(FFUInt32)
{
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::Resize(const FFGLViewportStruct* vp)
{
    if (!vp) return FF_FAIL;
    viewport = *vp;
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::Connect()
{
    connected = true;
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::Disconnect()
{
    connected = false;
    return FF_SUCCESS;
}

namespace ffglqs
{
// ---------------------------------------------------------------- Plugin

namespace
{
// A GLSL uniform starts at zero, so until maxUV is set every i_uv is (0, 0).
const char kVertexText[] = "#version 410 core\n"
                           "layout( location = 0 ) in vec4 vPosition;\n"
                           "layout( location = 1 ) in vec2 vUV;\n"
                           "uniform vec2 maxUV;\n"
                           "out vec2 i_uv;\n"
                           "void main()\n"
                           "{\n"
                           "\tgl_Position = vPosition;\n"
                           "\ti_uv = vUV * maxUV;\n"
                           "}\n";

// The version directive must come first in a shader, so this text leads the fragment source and an
// effect's text must not repeat it or these declarations.
const char kFragmentHeader[] = "#version 410 core\n"
                               "out vec4 fragColor;\n"
                               "uniform vec2 resolution;\n"
                               "uniform float time;\n"
                               "uniform float deltaTime;\n"
                               "uniform int frame;\n"
                               "uniform float bpm;\n"
                               "uniform float phase;\n"
                               "in vec2 i_uv;\n"
                               "uniform sampler2D inputTexture;\n";
} // namespace

Plugin::Plugin()
{
    StartClock(clock);
}

void Plugin::UpdateClock()
{
    AdvanceClock(clock);
}

FFResult Plugin::SetTime(double time)
{
    if (!std::isfinite(time)) return FF_FAIL;
    clock.hostTime = time;
    return FF_SUCCESS;
}

FFResult Plugin::SetBeatInfo(float bpm, float barPhase)
{
    // Both values are tested before either is stored, so a bad one leaves the earlier tempo and
    // phase together.
    if (!std::isfinite(bpm) || !std::isfinite(barPhase)) return FF_FAIL;
    clock.bpm = bpm;
    clock.phase = barPhase;
    return FF_SUCCESS;
}

void Plugin::ResetTriggerParams()
{
    // No event parameters in this kit's families; nothing to reset.
}

void Plugin::RegisterParam(std::shared_ptr<Param> p)
{
    // The order of registration is the index the host uses; a null pointer is ignored and takes no
    // index.
    if (p) params.push_back(std::move(p));
}

void Plugin::RegisterOptionParam(std::shared_ptr<ParamOption> p)
{
    if (p) params.push_back(std::move(p));
}

void Plugin::SetDisplayName(FFUInt32 index, const std::string& displayName)
{
    if (Param* p = GetParam(index)) p->displayName = displayName;
}

// Joins header, one float uniform per parameter, and the effect's text, in that order, so the text
// can use the names declared above it. A parameter's name must therefore be a valid GLSL
// identifier.
ShaderSource Plugin::BuildFragmentSource(const ShaderSource& body) const
{
    ShaderSource out;
    out.Append("kit header", kFragmentHeader);
    std::string uniforms;
    for (const auto& p : params)
        uniforms += "uniform float " + p->name + ";\n";
    out.Append("parameter uniforms", uniforms);
    size_t base = out.text.size();
    // Piece offsets count from the start of the body and are moved to the joined text: with 500
    // characters ahead of it, a piece at 40 is recorded at 540.
    for (const SourcePiece& piece : body.pieces)
        out.pieces.push_back({piece.name, base + piece.offset});
    // A body without pieces gets one entry, so its text is not counted under the parameter
    // uniforms.
    if (body.pieces.empty()) out.pieces.push_back({"effect text", base});
    out.text += body.text;
    return out;
}

const char* Plugin::VertexText()
{
    return kVertexText;
}

const char* Plugin::MainVertexText() const
{
    return kVertexText;
}

void Plugin::SendClockUniforms(Program& p)
{
    SetUniform1f(p, "time", clock.time);
    SetUniform1f(p, "deltaTime", clock.deltaTime);
    // The shader declares frame as int, and GL rejects a float call on an int uniform.
    SetUniform1i(p, "frame", clock.frame);
    SetUniform2f(p, "resolution", float(viewport.width), float(viewport.height));
    SetUniform1f(p, "bpm", clock.bpm);
    SetUniform1f(p, "phase", clock.phase);
}

void Plugin::SendParamUniforms(Program& p)
{
    const int n = int(params.size());
    // The location array has kParamSlots places; a longer list is sent by name instead.
    if (n > Program::kParamSlots || !p.Ready())
    {
        for (const auto& param : params)
            SetUniform1f(p, param->name.c_str(), param->value);
        return;
    }
    // The parameter list is fixed once the plugin is made; the program's locations once it is.
    if (p.paramsKnown != n)
    {
        // Slot i belongs to params[i], so the list's order must not change after this. Later
        // frames skip the name lookups.
        for (int i = 0; i < n; ++i)
            p.paramLocations[i] = p.Location(params[size_t(i)]->name.c_str());
        p.paramsKnown = n;
    }
    // A parameter the shader does not use has location -1 and is skipped.
    for (int i = 0; i < n; ++i)
        if (p.paramLocations[i] >= 0) glUniform1f(p.paramLocations[i], params[size_t(i)]->value);
}

// ---------------------------------------------------------------- Effect

Effect::Effect()
{
    SetMinInputs(1);
    SetMaxInputs(1);
}

FFResult Effect::PrepareGL()
{
    return FF_SUCCESS;
}

void Effect::PreRender() {}

FFResult Effect::RenderFrame(const ProcessOpenGLStruct*)
{
    return FF_SUCCESS;
}

void Effect::ReleaseGL() {}

FFResult Effect::InitGL(const FFGLViewportStruct* vp)
{
    if (!vp) return FF_FAIL;
    viewport = *vp;
    const char* reason = nullptr;
    // GL entry points are loaded here, so it must come before the first GL call.
    if (!EnsureGlew(&reason))
    {
        KitLog(reason);
        return FF_FAIL;
    }
    ShaderSource vs;
    vs.Append("kit vertex text", MainVertexText());
    // Stops at the first failure. PrepareGL comes last and can count on the main program and the
    // quad.
    bool ok = CompileProgram(mainProgram, vs, BuildFragmentSource(fragmentText)) &&
              CreateQuad(quad) && PrepareGL() == FF_SUCCESS;
    if (!ok)
    {
        // ReleaseGL is reached this way even when PrepareGL failed or never ran, so it must cope
        // with resources that were not made.
        DeInitGL();
        return FF_FAIL;
    }
    glReady = true;
    return FF_SUCCESS;
}

FFResult Effect::DeInitGL()
{
    ReleaseProgram(mainProgram);
    ReleaseQuad(quad);
    ReleaseGL();
    glReady = false;
    return FF_SUCCESS;
}

FFResult Effect::ProcessOpenGL(ProcessOpenGLStruct* frame)
{
    // Drawing is refused until InitGL has fully succeeded, and again after DeInitGL.
    if (!glReady || !frame) return FF_FAIL;
    Connect();
    // The clock moves before the uniforms are sent, so the shader gets this frame's time.
    UpdateClock();
    // The uniform calls need the main program in use; it stays so through PreRender and
    // RenderFrame, until the function returns.
    ProgramScope useMain(mainProgram.id);
    SendClockUniforms(mainProgram);
    SendParamUniforms(mainProgram);
    PreRender();
    FFResult r = RenderFrame(frame);
    // Comes after the frame is drawn, and runs whether or not drawing succeeded.
    ResetTriggerParams();
    return r;
}
} // namespace ffglqs
