// The profiler: every profile point charges the high-resolution time since
// the application's previous point to its (file, line) record, and to the
// path of procedures running at that moment (for flame graphs).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zal {

struct App;

struct ProfileRecord {
    std::string name;        // file-name text of the point
    std::string procedure;   // always empty
    uint32_t name_hash;
    uint32_t count;
    uint32_t line;
    uint64_t total;          // counter ticks
};

// Charges the time since app's profile mark to (name, line) and sets the mark.
// A marker that always passes the same (name, line) keeps the record's
// position in *cache (start it at 0), so the record is looked up once.
void profile_point(App* app, const char* name, uint32_t line, intptr_t* cache = nullptr);

// Records oldest first.
std::vector<ProfileRecord> profile_records();
// "PROC;PROC;PROC TICKS" lines, one per procedure path that was charged.
std::vector<std::string> folded_stacks();
void clear_profile();

// The tab-separated report ("profile.txt"); the first line is date_line.
std::string profile_report(const std::string& date_line);

}  // namespace zal
