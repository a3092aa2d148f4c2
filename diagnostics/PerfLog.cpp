// Performance log: switch cache, candidate folders, timestamp ring, windowed figures, the line.
#include "diagnostics/PerfLog.h"

#include "kit/GL.h"
#include "kit/PluginInfo.h"
#include "platform/Clock.h"
#include "platform/DocumentsFolder.h"
#include "platform/Env.h"
#include "platform/FileIO.h"
#include "platform/LocalTime.h"

#include <cstdio>
#include <vector>

namespace
{
#ifdef _WIN32
const char kDocsSuffix[] = "\\QuarnFX\\";
const char kRootSuffix[] = "\\Documents\\QuarnFX\\";
#else
const char kDocsSuffix[] = "/QuarnFX/";
const char kRootSuffix[] = "/Documents/QuarnFX/";
#endif
constexpr double kCheckPeriod = 3.0;
constexpr double kWritePeriod = 5.0;
// Frames whose GPU times may be outstanding at once. Each slot owns two queries, start at 2 * i
// and end at 2 * i + 1, so slot 3 uses queries 6 and 7.
constexpr int kSlots = 4;

// --- GL ---

bool GLCreate(int n, uint32_t* ids)
{
    if (!glGenQueries || !glDeleteQueries || !glQueryCounter || !glGetQueryObjectiv ||
        !glGetQueryObjectui64v)
        return false;
    static_assert(sizeof(GLuint) == sizeof(uint32_t), "GL names are 32-bit");
    glGenQueries(n, reinterpret_cast<GLuint*>(ids));
    return true;
}

void GLDestroy(int n, const uint32_t* ids)
{
    if (glDeleteQueries) glDeleteQueries(n, reinterpret_cast<const GLuint*>(ids));
}

void GLStamp(uint32_t id)
{
    glQueryCounter(id, GL_TIMESTAMP);
}

// Polls without waiting, so logging does not stall the frame it measures.
bool GLReady(uint32_t id)
{
    GLint available = 0;
    glGetQueryObjectiv(id, GL_QUERY_RESULT_AVAILABLE, &available);
    return available != 0;
}

uint64_t GLRead(uint32_t id)
{
    GLuint64 ns = 0;
    glGetQueryObjectui64v(id, GL_QUERY_RESULT, &ns);
    return ns;
}

const PerfSources kDefaultSources = {platform::MonotonicSeconds,
                                     platform::LocalTimeStamp,
                                     GetCurrentPluginInfo,
                                     platform::DocumentsFolder,
                                     {GLCreate, GLDestroy, GLStamp, GLReady, GLRead}};

// Never null, since SetPerfSources turns null into the defaults; users call through it unchecked.
const PerfSources* gSources = &kDefaultSources;

// --- Process-wide switch cache and candidate folders (one render thread, no lock) ---

struct Candidate
{
    std::string folder;
    platform::NativePath marker; // folder + "perf_on", converted once
};

// Shared by all instances, so the marker files are looked up once per period rather than once per
// instance. Each PerfLogState copies the outcome at its own check.
struct ProcessState
{
    bool enabled = false;
    std::string chosen;
    double nextRefresh = 0.0;
    std::vector<Candidate> candidates;
};

ProcessState& Process()
{
    static ProcessState p;
    return p;
}

void AddCandidate(std::vector<Candidate>& list, const std::string& root, const char* suffix)
{
    Candidate c;
    c.folder = root + suffix;
    c.marker = platform::ToNativePath(c.folder + "perf_on");
    list.push_back(std::move(c));
}

// The order is the priority, because RefreshSwitch stops at the first folder with a marker. The
// documents folder comes first, then the environment roots.
void BuildCandidates(std::vector<Candidate>& list)
{
    const std::string& docs = gSources->documentsFolder();
    if (!docs.empty()) AddCandidate(list, docs, kDocsSuffix);
    static const char* const kRoots[] = {"OneDrive", "USERPROFILE", "PUBLIC"};
    std::string value;
    for (const char* name : kRoots)
        if (platform::EnvValue(name, value)) AddCandidate(list, value, kRootSuffix);
}

void RefreshSwitch(ProcessState& p, double now)
{
    p.nextRefresh = now + kCheckPeriod;
    p.enabled = platform::EnvExists("FX_PERF");
    p.chosen.clear();
    // Built once and kept, so later changes to the environment or the sources are not seen until
    // ResetPerfProcessState clears the list. An empty list is tried again at each refresh.
    if (p.candidates.empty()) BuildCandidates(p.candidates);
    bool found = false;
    for (const Candidate& c : p.candidates)
    {
        if (platform::FileExists(c.marker))
        {
            p.enabled = true;
            p.chosen = c.folder;
            found = true;
            break;
        }
    }
    // Switched on by FX_PERF alone, no marker picks a folder, so the log goes to the first
    // candidate.
    if (p.enabled && !found && !p.candidates.empty()) p.chosen = p.candidates.front().folder;
}

void ResetWindow(PerfLogState& s, double now)
{
    s.frames = 0;
    s.gpuSamples = 0;
    s.cpuTotal = s.cpuMax = 0.0;
    s.gpuTotal = s.gpuMax = 0.0;
    s.windowStart = now;
    s.nextWrite = now + kWritePeriod;
}

// Runs at the start of a frame: rereads the switch when due, gathers finished GPU times and stamps
// the start of this frame. RecordFrame is its counterpart at the end. Between checks, an instance
// with logging off costs one clock read and two tests.
void CheckFrame(PerfLogState& s)
{
    const PerfSources& src = *gSources;
    const double now = src.now();
    if (now >= s.nextCheck)
    {
        s.nextCheck = now + kCheckPeriod;
        ProcessState& p = Process();
        // A refresh is normally due at most kCheckPeriod ahead, so one more than 10 seconds away
        // means the clock went back or was replaced. With nextRefresh at 103 and now at 5, 103 >
        // 15 forces a refresh.
        if (now >= p.nextRefresh || p.nextRefresh > now + 10.0) RefreshSwitch(p, now);
        s.logFolder = p.chosen;
        if (!p.enabled)
        {
            s.loggingOn = false;
            return;
        }
        // Only the change from off to on starts a new window; a repeated check while logging must
        // not discard the frames counted so far.
        if (!s.loggingOn) ResetWindow(s, now);
        s.loggingOn = true;
    }
    else if (!s.loggingOn)
    {
        return;
    }
    s.frameStart = now;

    if (!s.queriesMade)
    {
        // The frame start is already set, so CPU times are still logged without queries, and
        // creation is tried again next frame.
        if (!src.gpu.create(2 * kSlots, s.queries)) return;
        s.queriesMade = true;
        for (bool& b : s.slotPending)
            b = false;
        s.ringPos = 0;
    }
    for (int i = 0; i < kSlots; ++i)
    {
        // Testing the end query is enough: the start stamp was issued before it, so its result is
        // available too.
        if (!s.slotPending[i] || !src.gpu.ready(s.queries[2 * i + 1])) continue;
        const uint64_t start = src.gpu.read(s.queries[2 * i]);
        const uint64_t end = src.gpu.read(s.queries[2 * i + 1]);
        s.slotPending[i] = false;
        // The times are unsigned, so an end before the start would wrap to a huge value; such a
        // pair is dropped. A difference of 2,500,000 ns gives 2.5 ms.
        if (end > start)
        {
            const double ms = double(end - start) / 1e6;
            s.gpuTotal += ms;
            if (ms > s.gpuMax) s.gpuMax = ms;
            ++s.gpuSamples;
        }
    }
    // If the slot is still pending, the whole ring is waiting on the GPU and this frame goes
    // without a GPU time. That is why gpuSamples can be lower than frames.
    if (!s.slotPending[s.ringPos]) src.gpu.stamp(s.queries[2 * s.ringPos]);
}

void WriteLine(PerfLogState& s, int vpW, int vpH, float scale, double now)
{
    const PerfSources& src = *gSources;
    char stamp[32];
    if (!src.stamp(stamp, sizeof stamp)) stamp[0] = '\0';
    PerfLineFields f;
    f.stamp = stamp;
    PerfNameFromInfo(src.pluginInfo(), f.name);
    f.vpW = vpW;
    f.vpH = vpH;
    f.scale = scale;
    f.frames = s.frames;
    f.window = now - s.windowStart;
    // Keeps the frame rate's divisor above zero; the negated test also catches NaN.
    if (!(f.window > 0.001)) f.window = 0.001;
    f.gpuSamples = s.gpuSamples;
    f.gpuTotal = s.gpuTotal;
    f.gpuMax = s.gpuMax;
    f.cpuTotal = s.cpuTotal;
    f.cpuMax = s.cpuMax;
    char line[512];
    const size_t len = FormatPerfLine(line, sizeof line, f);
    platform::AppendToFile(s.logFolder + "perf.log", line, len);
}

void RecordFrame(PerfLogState& s, int vpW, int vpH, float scale)
{
    if (!s.loggingOn) return;
    const PerfSources& src = *gSources;
    const double now = src.now();
    // The same test as at the frame start, with no change to the slot in between, so an end stamp
    // always has its start stamp. The slot becomes pending only once both are issued.
    if (s.queriesMade && !s.slotPending[s.ringPos])
    {
        src.gpu.stamp(s.queries[2 * s.ringPos + 1]);
        s.slotPending[s.ringPos] = true;
        s.ringPos = (s.ringPos + 1) % kSlots;
    }
    // CPU time is the wall time between the two calls, in milliseconds, so any waiting in between
    // counts as well.
    const double cpu = (now - s.frameStart) * 1000.0;
    s.frames += 1;
    s.cpuTotal += cpu;
    if (cpu > s.cpuMax) s.cpuMax = cpu;
    if (now < s.nextWrite) return;
    // The window restarts whether or not the line could be written.
    try
    {
        WriteLine(s, vpW, vpH, scale, now);
    }
    catch (...)
    {
    }
    ResetWindow(s, now);
}
} // namespace

const PerfSources& DefaultPerfSources()
{
    return kDefaultSources;
}

// The pointer is kept, not the contents, so the sources must outlive their use. Cached candidates
// stay until ResetPerfProcessState is called.
void SetPerfSources(const PerfSources* sources)
{
    gSources = sources ? sources : &kDefaultSources;
}

void ResetPerfProcessState()
{
    ProcessState& p = Process();
    p.enabled = false;
    p.chosen.clear();
    p.nextRefresh = 0.0;
    p.candidates.clear();
}

// The pointer refers into the cached list and is valid until ResetPerfProcessState clears it. An
// index past the end gives null.
const std::string* PerfCandidateFolder(size_t i)
{
    ProcessState& p = Process();
    if (p.candidates.empty()) BuildCandidates(p.candidates);
    return i < p.candidates.size() ? &p.candidates[i].folder : nullptr;
}

// Building paths and strings can throw; the exception stops here so that logging cannot break the
// caller's frame.
void PerfFrameCheck(PerfLogState& s)
{
    try
    {
        CheckFrame(s);
    }
    catch (...)
    {
    }
}

void PerfFrameRecord(PerfLogState& s, int vpW, int vpH, float scale)
{
    try
    {
        RecordFrame(s, vpW, vpH, scale);
    }
    catch (...)
    {
    }
}

// Needs the GL context that owns the queries to be current. Clearing queriesMade makes the next
// logged frame create new ones, and pending slots are dropped because their results went with the
// queries.
void PerfReleaseGL(PerfLogState& s)
{
    if (s.queriesMade) gSources->gpu.destroy(2 * kSlots, s.queries);
    s.queriesMade = false;
    for (uint32_t& q : s.queries)
        q = 0;
    for (bool& b : s.slotPending)
        b = false;
    s.ringPos = 0;
}

// The name may fill its whole field without a terminator, so the field size bounds the loop. A
// null info gives an empty name.
void PerfNameFromInfo(const PluginInfoStruct* info, char out[17])
{
    size_t n = 0;
    if (info)
        while (n < sizeof info->PluginName && info->PluginName[n] != '\0')
        {
            out[n] = info->PluginName[n];
            ++n;
        }
    out[n] = '\0';
}

size_t FormatPerfLine(char* out, size_t cap, const PerfLineFields& f)
{
    if (!out || cap == 0) return 0;
    // With no GPU samples the average prints as -1.00, which cannot be mistaken for a measured
    // time.
    const double gpuAvg = f.gpuSamples > 0 ? f.gpuTotal / f.gpuSamples : -1.0;
    const double cpuAvg = f.cpuTotal / (f.frames > 1 ? f.frames : 1);
    char name[17];
    // Copies at most 16 characters and adds a terminator, so the name is printable even if f.name
    // has none.
    for (size_t i = 0; i < 16; ++i)
        name[i] = f.name[i];
    name[16] = '\0';
    int n = std::snprintf(out, cap,
                          "%s  %-16s  %5dx%-5d scale %3.0f%%  %5.1f fps  gpu %6.2f ms (max %6.2f)  "
                          "cpu %5.2f ms (max %5.2f)\n",
                          f.stamp ? f.stamp : "", name, f.vpW, f.vpH, double(f.scale) * 100.0,
                          f.frames / f.window, gpuAvg, f.gpuMax, cpuAvg, f.cpuMax);
    if (n < 0)
    {
        out[0] = '\0';
        return 0;
    }
    // A line that does not fit is cut to cap - 1 characters and loses its newline.
    return size_t(n) < cap ? size_t(n) : cap - 1;
}
