// The process exit status: 1 once a compile error or a runtime error outside
// a TRY block was reported, else 0.
#pragma once

namespace zal {

void note_failure();
int exit_status();

}  // namespace zal
