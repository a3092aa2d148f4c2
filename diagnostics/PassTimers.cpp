// Pass timers: process-wide state, switched once at load, shared by every instance.
#include "diagnostics/PassTimers.h"

#include "kit/GL.h"
#include "platform/Clock.h"
#include "platform/Env.h"

namespace
{
// The entry points are pointers that stay null until GLEW has loaded them, so they are tested
// before the first call. A false result lets PassTimerBegin try again later.
bool GenQueries(int n, uint32_t* ids)
{
    if (!glGenQueries || !glBeginQuery || !glEndQuery || !glGetQueryObjectui64v) return false;
    static_assert(sizeof(GLuint) == sizeof(uint32_t), "GL names are 32-bit");
    glGenQueries(n, reinterpret_cast<GLuint*>(ids));
    return true;
}

void BeginElapsed(uint32_t id)
{
    // GL allows one active GL_TIME_ELAPSED query per context, so each begin needs the previous
    // query ended first.
    glBeginQuery(GL_TIME_ELAPSED, id);
}

void EndElapsed()
{
    glEndQuery(GL_TIME_ELAPSED);
}

// Asking for GL_QUERY_RESULT blocks the CPU until the GPU has finished the query.
uint64_t WaitResult(uint32_t id)
{
    GLuint64 ns = 0;
    glGetQueryObjectui64v(id, GL_QUERY_RESULT, &ns);
    return ns;
}

void Finish()
{
    glFinish();
}

const PassTimerOps kGLOps = {GenQueries, BeginElapsed, EndElapsed,
                             WaitResult, Finish,       platform::MonotonicSeconds};

PassTimerState LoadState()
{
    PassTimerState s;
    s.timing = platform::EnvExists("FX_PASS_TIMES");
#if defined(FX_BENCH_HOOKS) && FX_BENCH_HOOKS
    s.sections = platform::EnvExists("FX_BENCH_SECTIONS");
#endif
    s.ops = &kGLOps;
    return s;
}

// Read when the library is loaded; setting the variables later changes nothing.
PassTimerState gTimers = LoadState();
// Must stay below gTimers: globals in one source file are initialised in order of definition, and
// this one reads both switches.
const bool gAnyOn = gTimers.timing || gTimers.sections;

void Print(PassTimerState& s, const char* line, size_t len)
{
    FILE* f = s.out ? s.out : stderr;
    std::fwrite(line, 1, len, f);
    // Flushed at once so the line shows up even when the output is a buffered file.
    std::fflush(f);
}
} // namespace

const PassTimerOps& GLPassTimerOps()
{
    return kGLOps;
}

bool PassTimesEnabled()
{
    return gTimers.timing;
}

bool BenchSectionsEnabled()
{
    return gTimers.sections;
}

void BeginPassTimer(int k)
{
    if (!gAnyOn) return;
    PassTimerBegin(gTimers, k);
}

void CollectPassTimers()
{
    if (!gAnyOn) return;
    PassTimerCollect(gTimers);
}

// The format and its arguments name eight sections in enum order, so a new section must be added
// here and in FormatSectionsLine too.
size_t FormatPassLine(char* out, size_t cap, const double ms[kPassTimerCount])
{
    if (!out || cap == 0) return 0;
    int n = std::snprintf(out, cap,
                          "passes ms: stab %.3f fields %.3f hist %.3f pre %.3f state %.3f main "
                          "%.3f blit %.3f debris %.3f\n",
                          ms[0], ms[1], ms[2], ms[3], ms[4], ms[5], ms[6], ms[7]);
    if (n < 0) n = 0;
    // snprintf returns the untruncated length. With cap 64 and a 120-character line, the buffer
    // holds 63 characters and 63 is returned.
    return size_t(n) < cap ? size_t(n) : cap - 1;
}

size_t FormatSectionsLine(char* out, size_t cap, const double ms[kPassTimerCount])
{
    if (!out || cap == 0) return 0;
    int n = std::snprintf(out, cap,
                          "sections ms: stab %.3f fields %.3f hist %.3f pre %.3f state %.3f "
                          "main %.3f blit %.3f debris %.3f\n",
                          ms[0], ms[1], ms[2], ms[3], ms[4], ms[5], ms[6], ms[7]);
    if (n < 0) n = 0;
    return size_t(n) < cap ? size_t(n) : cap - 1;
}

// Opening section k also closes the open one, so callers never end a section themselves. The two
// modes keep separate state and can run together.
void PassTimerBegin(PassTimerState& s, int k)
{
    if (k < 0 || k >= kPassTimerCount || !s.ops) return;
    if (s.sections)
    {
        // Waiting for the GPU before reading the clock charges outstanding work to the section
        // that is ending. A start at 10.000 s and a boundary at 10.004 s add 4 ms to it.
        s.ops->finish();
        double t = s.ops->now();
        if (s.sectionActive >= 0) s.sectionMs[s.sectionActive] += (t - s.sectionStart) * 1000.0;
        s.sectionActive = k;
        s.sectionStart = t;
    }
    if (!s.timing) return;
    if (!s.queriesMade)
    {
        if (!s.ops->genQueries(kPassTimerCount, s.queries)) return;
        s.queriesMade = true;
    }
    if (s.active >= 0)
    {
        s.ops->endElapsed();
        s.active = -1;
    }
    s.ops->beginElapsed(s.queries[k]);
    // Marks the query as issued, so PassTimerCollect asks only for results that exist.
    s.pending[k] = true;
    s.active = k;
}

void PassTimerCollect(PassTimerState& s)
{
    if (!s.ops) return;
    char line[256];
    if (s.sections)
    {
        s.ops->finish();
        double t = s.ops->now();
        if (s.sectionActive >= 0) s.sectionMs[s.sectionActive] += (t - s.sectionStart) * 1000.0;
        s.sectionActive = -1;
        // The formatter fills the buffer while the arguments are evaluated, so Print receives
        // finished text.
        Print(s, line, FormatSectionsLine(line, sizeof line, s.sectionMs));
        for (double& v : s.sectionMs)
            v = 0.0;
    }
    if (!s.timing) return;
    if (s.active >= 0)
    {
        s.ops->endElapsed();
        s.active = -1;
    }
    for (int k = 0; k < kPassTimerCount; ++k)
    {
        // A section not opened since the last collection has no new result and adds nothing to its
        // sum.
        if (!s.pending[k]) continue;
        s.sums[k] += double(s.ops->waitResult(s.queries[k])) / 1e6;
        s.pending[k] = false;
    }
    // Counted modulo 30 so a long-running host never overflows the counter.
    if (++s.collections < 30) return;
    s.collections = 0;
    double avg[kPassTimerCount];
    for (int k = 0; k < kPassTimerCount; ++k)
    {
        // The divisor is the number of collections, not of runs: a section taking 2 ms in 15 of 30
        // frames is shown as 1 ms.
        avg[k] = s.sums[k] / 30.0;
        s.sums[k] = 0.0;
    }
    Print(s, line, FormatPassLine(line, sizeof line, avg));
}
