// The runtime's version. "1.25": major, minor and release printed with
// "%d.%d%d", as VERSION% and the logs show it.
#pragma once
#include <string>

namespace zal {

constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 2;
constexpr int kVersionRelease = 5;

const std::string& version_text();

}  // namespace zal
