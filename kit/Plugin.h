// The kit's plugin classes: parameter storage, GL set-up and release, host time, the frame entry.
#pragma once

#include "kit/FFGLTypes.h"
#include "kit/FrameClock.h"
#include "kit/NameCache.h"
#include "kit/Params.h"
#include "kit/Program.h"
#include "kit/Quad.h"
#include "kit/ShaderSource.h"

#include <memory>
#include <string>
#include <vector>

// Parameter storage and the parameter side of the host interface.
class CFFGLPluginManager
{
public:
    CFFGLPluginManager();
    virtual ~CFFGLPluginManager();

    virtual FFResult SetFloatParameter(FFUInt32 index, float value);
    virtual float GetFloatParameter(FFUInt32 index);
    virtual const char* GetParameterDisplay(FFUInt32 index);
    virtual FFResult SetParamElementValue(FFUInt32 index, FFUInt32 element, float value);
    virtual FFUInt32 GetInputStatus(FFUInt32 channel);

    FFUInt32 GetNumParams() const { return FFUInt32(params.size()); }
    // Null for an index out of range.
    ffglqs::Param* GetParam(FFUInt32 index) const;
    // The parameter of that name, or null. The framework asks by literal names every frame, so
    // each name's address is remembered with its answer; a hit is checked against the text, and
    // the memory is dropped whenever the parameter list changes length.
    ffglqs::Param* FindParam(const char* name) const;
    // Zero-terminated copy of the name, padded for hosts that read 16 bytes.
    const char* GetParamNameField(FFUInt32 index);

    void SetMinInputs(FFUInt32 n) { minInputs = n; }
    void SetMaxInputs(FFUInt32 n) { maxInputs = n; }
    FFUInt32 GetMinInputs() const { return minInputs; }
    FFUInt32 GetMaxInputs() const { return maxInputs; }

protected:
    std::vector<std::shared_ptr<ffglqs::Param>> params;
    FFUInt32 minInputs = 1;
    FFUInt32 maxInputs = 1;

private:
    mutable NameCache<ffglqs::Param*, 64> found;
    mutable size_t foundFor = 0; // params.size() when `found` was filled
    char displayText[64] = {};
    char nameField[64] = {};
};

// Host-facing instance operations.
class CFFGLPlugin : public CFFGLPluginManager
{
public:
    virtual FFResult InitGL(const FFGLViewportStruct* viewport);
    virtual FFResult DeInitGL();
    virtual FFResult ProcessOpenGL(ProcessOpenGLStruct* frame);
    virtual FFResult SetTime(double time);
    virtual FFResult SetBeatInfo(float bpm, float barPhase);
    virtual FFResult SetHostInfo(const char* name, const char* version);
    virtual FFResult SetSampleRate(FFUInt32 rate);
    virtual FFResult Resize(const FFGLViewportStruct* viewport);
    virtual FFResult Connect();
    virtual FFResult Disconnect();

    bool GLReady() const { return glReady; }
    const FFGLViewportStruct& Viewport() const { return viewport; }

protected:
    FFGLViewportStruct viewport = {0, 0, 0, 0};
    bool glReady = false;
    bool connected = false;
};

namespace ffglqs
{
// Parameters by kind, the main program, the quad and the frame clock.
class Plugin : public CFFGLPlugin
{
public:
    Plugin();

    virtual void UpdateClock();
    virtual void ResetTriggerParams();

    // Host time (code 20) and tempo with bar phase (code 38); non-finite values are refused.
    FFResult SetTime(double time) override;
    FFResult SetBeatInfo(float bpm, float barPhase) override;

    void RegisterParam(std::shared_ptr<Param> p);
    void RegisterOptionParam(std::shared_ptr<ParamOption> p);
    void SetDisplayName(FFUInt32 index, const std::string& displayName);
    using CFFGLPluginManager::FindParam;

    // The effect's fragment text; the kit composes and compiles it at GL set-up.
    void SetFragmentText(const ShaderSource& text) { fragmentText = text; }
    const ShaderSource& FragmentText() const { return fragmentText; }

    // Kit header, `in vec2 i_uv;`, `uniform sampler2D inputTexture;`, one `uniform float` per
    // parameter in index order, then body.
    ShaderSource BuildFragmentSource(const ShaderSource& body) const;
    // The vertex text that outputs i_uv = vUV * maxUV.
    static const char* VertexText();
    // The vertex text of the main program: VertexText() unless a framework draws its own way.
    virtual const char* MainVertexText() const;

    // time, deltaTime, frame, resolution, bpm, phase on the current program p.
    void SendClockUniforms(Program& p);
    // One float per parameter, named like the parameter, on the current program p.
    void SendParamUniforms(Program& p);

    FrameClock clock;
    Program mainProgram;
    Quad quad;

protected:
    ShaderSource fragmentText;
};

// The effect plumbing: composes and compiles the main program, calls the framework's hooks.
class Effect : public Plugin
{
public:
    Effect();

    // After the kit compiled the main program: the framework's own GL set-up.
    virtual FFResult PrepareGL();
    virtual void PreRender();
    virtual FFResult RenderFrame(const ProcessOpenGLStruct* frame);
    virtual void ReleaseGL();

    FFResult InitGL(const FFGLViewportStruct* viewport) override;
    FFResult DeInitGL() override;
    FFResult ProcessOpenGL(ProcessOpenGLStruct* frame) override;
};
} // namespace ffglqs
