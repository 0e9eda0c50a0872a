// Memory tracking: every arena block allocated while a program's node runs
// is recorded with that node's file and line, and forgotten when it is
// freed (alone, or with its program's heap). The blocks still recorded at
// the end are the memory report.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zal {

struct MemoryRecord {
    std::string file;
    uint32_t file_hash;
    std::string procedure;   // always empty
    uint32_t line;
    void* block;
    uint32_t size;
};

void start_memory_tracking();
void stop_memory_tracking();
void track_block(const char* file, uint32_t line, void* block, uint32_t size);
void untrack_block(void* block);
// Live records, oldest first.
std::vector<MemoryRecord> memory_records();
void clear_memory_records();

// The tab-separated report ("memory.txt"); the first line is date_line.
std::string memory_report(const std::string& date_line);

}  // namespace zal
