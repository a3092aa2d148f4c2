// Judging a soak run: which readings must stay exact and how far the others may rise.
#pragma once

#include "tests/soak/SoakRun.h"

#include <string>
#include <vector>

namespace soak
{

// Bounds on the floor rise over a run. From cycle to cycle heap bytes in use repeat to within a
// few hundred bytes and resident memory (the allocator's slack handed back) to within a few tens
// of KiB, cold shader cache or warm, busy machine or idle. A kilobyte a frame lifts the heap
// floor by 300 KiB or more over any run of kMinFrames or more. Resident memory is the backstop for
// memory the heap does not see; it cannot judge small heap leaks, which first fill the heap's
// resident holes.
constexpr long long kHeapRiseBytes = 64 * 1024;
constexpr long kResidentRiseKiB = 1024;

// The lowest reading of the last third of `series` minus the lowest of its first third. A leak
// lifts every later reading, so it lifts the floor; a passing peak lifts neither floor.
long long FloorRise(const std::vector<long long>& series);

// Each is empty when the run kept nothing, else what grew.
std::string ObjectGrowth(const SoakRecord& r);   // GL objects: exact at every checkpoint
std::string HeapGrowth(const SoakRecord& r);     // heap bytes in use
std::string ResidentGrowth(const SoakRecord& r); // resident memory

// One line with the run's figures, and one line per checkpoint.
std::string Summary(const SoakRecord& r);
std::string CheckpointTable(const SoakRecord& r);

} // namespace soak
