#pragma once
// Starts tessarix-batch with arguments, its standard output and error going to files,
// and waits for it or signals it.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../storage/temp_folder.h"

namespace testing_support {

struct Finished {
    int status = -1;  // the exit status, or 128 + signal when a signal ended it
    std::string out, err;
};

class Program {
public:
    Program(const TempFolder& folder, const std::vector<std::string>& args)
        : Program(folder, {TESSARIX_BATCH_PROGRAM}, args, {}) {}

    // `command` (a program path and its first arguments, e.g. a launcher) before `args`;
    // `environment` entries NAME=value added to this process's environment or replacing
    // those of the same name.
    Program(const TempFolder& folder, const std::vector<std::string>& command,
            const std::vector<std::string>& args, const std::vector<std::string>& environment)
        : outPath_(folder.file("stdout.txt")), errPath_(folder.file("stderr.txt")) {
        std::vector<std::string> all = command;
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> names = environment;
        for (std::string& n : names) n = n.substr(0, n.find('=') + 1);
        std::vector<std::string> variables = environment;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry(*e);
            const std::string name = entry.substr(0, entry.find('=') + 1);
            if (std::find(names.begin(), names.end(), name) == names.end())
                variables.push_back(entry);
        }
        std::vector<char*> envp;
        for (std::string& v : variables) envp.push_back(v.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) throw std::runtime_error("cannot start " + all[0]);
    }

    // Waits (at most a minute) until standard error holds `text`.
    bool waitForError(const std::string& text) const {
        for (int i = 0; i < 6000; ++i) {
            if (readBytes(errPath_).find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void signal(int number) const { ::kill(pid_, number); }
    pid_t pid() const { return pid_; }

    Finished wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        Finished f;
        f.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        f.out = readBytes(outPath_);
        f.err = readBytes(errPath_);
        return f;
    }

private:
    std::string outPath_, errPath_;
    pid_t pid_ = -1;
};

// `args` with `more` after them.
inline std::vector<std::string> with(std::vector<std::string> args,
                                     std::initializer_list<std::string> more) {
    args.insert(args.end(), more);
    return args;
}
inline std::vector<std::string> with(std::vector<std::string> args,
                                     const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// `args` without the word `word` (e.g. "-q", to see what is printed on standard error).
inline std::vector<std::string> without(std::vector<std::string> args, const std::string& word) {
    args.erase(std::remove(args.begin(), args.end(), word), args.end());
    return args;
}

inline Finished run(const TempFolder& folder, const std::vector<std::string>& args) {
    return Program(folder, args).wait();
}

// Waits (at most half a minute) until the tuning checkpoint at `path` holds at least
// `evaluations` answered evaluations.
inline bool waitForCheckpoint(const std::string& path, int evaluations) {
    for (int i = 0; i < 6000; ++i) {
        // Past the head, the answers are the lines without a "name=".
        const std::string text = readBytes(path);
        int answers = -1;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = std::min(text.find('\n', at), text.size());
            if (text.substr(at, end - at).find('=') == std::string::npos) ++answers;
            at = end + 1;
        }
        if (answers >= evaluations) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// What a tuning run prints from its validation on: the same whether the search was
// played or replayed from a checkpoint.
inline std::string tuneEnding(const std::string& out) { return out.substr(out.find("Validation")); }

}  // namespace testing_support
