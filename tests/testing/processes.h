#pragma once
// Whether processes are gone: what the tests of external players check after every way
// a run can end. The fake players (tests/fakes) note their process ids in a file.

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// Whether process `pid` is gone: no such process, or one that has died and only waits
// for its parent to reap it.
inline bool gone(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return true;
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && text.compare(close + 2, 1, "Z") == 0;
}

// The process ids noted in `path`, one a line.
inline std::vector<int> notedPids(const std::string& path) {
    std::vector<int> out;
    std::ifstream in(path);
    for (int pid = 0; in >> pid;) out.push_back(pid);
    return out;
}

// The processes of `pids` still there after waiting up to `limit` for them to go.
inline std::vector<int> leftAfter(const std::vector<int>& pids, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    std::vector<int> left;
    for (const int pid : pids) {
        while (!gone(pid) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!gone(pid)) left.push_back(pid);
    }
    return left;
}

}  // namespace testing_support
