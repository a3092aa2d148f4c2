// FXBase: the effect framework's base class. Members, capabilities and the lifecycle operations.
#pragma once

#include "debris/DebrisState.h"
#include "diagnostics/PerfLog.h"
#include "fields/FieldState.h"
#include "framework/BlitTileState.h"
#include "framework/MainTileState.h"
#include "framework/MainVariantState.h"
#include "gpu/FrameContext.h"
#include "gpu/SharedTargetCache.h"
#include "kit/Plugin.h"
#include "kit/ProgramCompile.h"
#include "pipeline/ServicesState.h"
#include "pipeline/StabilisationState.h"
#include "pipeline/StudioFieldState.h"

#include <string>

class FXBase : public ffglqs::Effect
{
public:
    FXBase();
    ~FXBase() override;

    // Framework GL set-up after the kit compiled the main program: 0 on success, -1 on failure.
    FFResult InitGL(const FFGLViewportStruct* viewport) override;
    FFResult PrepareGL() override;
    FFResult RenderFrame(const ProcessOpenGLStruct* frame) override;
    void ReleaseGL() override;
    // The main program's vertex text also draws the main pass in tiles (framework/MainTiles).
    const char* MainVertexText() const override;

    // Effect hooks, empty here; a derived effect overrides what it needs.
    virtual void SetEffectUniforms();
    virtual void AfterEffectDraw();
    virtual void AfterFields();
    virtual void BindBrand(GLuint program);
    virtual void UnbindBrand();

    // Services an effect switches on in its constructor, before SetupEffect.
    void EnableState(float scale = 1.0f, int iterations = 1);
    void EnableHistory(int count, float scale = 0.5f, float interval = 0.1f);
    void EnablePre(float scale = 0.5f, double maxPixels = 1036800.0, int fixedWidth = 0,
                   int fixedHeight = 0);

    // Ends every effect constructor: registers the common parameters and assembles the texts.
    void SetupEffect(const std::string& fragmentSource, int make3D, int autoMaterial,
                     int defaultScope);

    // Current value of a parameter by exact name, or the fallback when absent.
    float ParamOr(const char* name, float fallback) const;

    // ---- set-up switches
    int32_t autoMaterial = 0;
    bool brandKit = false;
    bool motionFieldOn = false;
    bool motionReveal = false;
    bool genericInertia = false;
    // The effect's main writes transparent black wherever the input's alpha is 0 at fxUV: the
    // main pass then draws the tiles where the input is clear at every point they may read
    // without the effect, the studio look and inertia (framework/MainTiles).
    bool clearWhereInputClear = false;
    bool stateEnabled = false;
    float stateScale = 1.0f;
    int32_t stateIterations = 1;
    int32_t historyCount = 0;
    float historyScale = 0.5f;
    float historyInterval = 0.1f;
    bool preEnabled = false;
    float preScale = 0.5f;
    double preMaxPixels = 1036800.0;
    int32_t preFixedSize[2] = {0, 0};
    ShaderSource preSource;
    ShaderSource stateSource;

    // ---- frame state
    Program blitProgram;
    ProgramCompile blitCompile; // started at GL set-up, taken by the first scaled frame
    bool blitFailed = false;
    SharedSlot scaledSlot;
    int scaledWidth = 0, scaledHeight = 0;
    FieldSize fieldSize;
    bool fieldFailureReported = false; // the failure line of the current run of failed frames

    // ---- sections
    StabilisationState stab;
    MaskFieldState mask;
    MotionFieldState motion;
    PhysicsFieldState physics;
    EchoRingState echo;
    PrePassState pre;
    StatePassState state;
    DebrisState debris;
    StudioFieldState studio;
    PerfLogState perf;
    MainVariantState variants;
    MainTileState tiles;
    BlitTileState blitTiles; // the scaled frame's blit in tiles

    // The render size, scale and path of the last frame, for tests.
    struct LastFrame
    {
        int rW = 0, rH = 0;
        float scale = 1.0f;
        int path = 0;         // 0 direct, 1 scaled, 2 debris
        bool tiled = false;   // the main pass drew in tiles with more than one program
        int tilePrograms = 0; // how many programs drew its tiles
    } lastFrame;
};
