// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_sdl/small_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace {

std::string SystemProblem(int error) { return std::strerror(error); }

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// "" when path is missing or a regular file, else why it must stay as it is.
// mode is the file's permissions when it is one.
std::string ReplaceableProblem(const std::string& path, mode_t& mode, bool& exists) {
    struct stat status {};
    exists = false;
    if (lstat(path.c_str(), &status) != 0) {
        return errno == ENOENT ? "" : "cannot look at " + path + ": " + SystemProblem(errno);
    }
    exists = true;
    if (S_ISREG(status.st_mode)) {
        mode = status.st_mode & 07777;
        return "";
    }
    if (S_ISDIR(status.st_mode)) return path + " is a directory";
    if (S_ISLNK(status.st_mode)) return path + " is a link to nothing";
    return path + " is not a regular file";
}

}  // namespace

bool ReadSmallRegularFile(const std::string& path, size_t maxBytes, std::string& content,
                          std::string& problem, bool& missing) {
    content.clear();
    missing = false;
    // Non-blocking, so a pipe put in the file's place cannot hold the start.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // A name under a file is not there either (and can be made once
        // the file is gone).
        missing = errno == ENOENT || errno == ENOTDIR;
        problem = SystemProblem(errno);
        return false;
    }
    struct stat status {};
    bool ok = fstat(fd, &status) == 0;
    if (!ok) {
        problem = SystemProblem(errno);
    } else if (!S_ISREG(status.st_mode)) {
        problem = S_ISDIR(status.st_mode) ? "a directory" : "not a regular file";
        ok = false;
    } else if (static_cast<uintmax_t>(status.st_size) > maxBytes) {
        problem = "longer than " + std::to_string(maxBytes) + " bytes";
        ok = false;
    }
    // The file may grow while it is read: never take more than the limit.
    if (ok) {
        content.resize(maxBytes + 1);
        size_t taken = 0;
        while (taken < content.size()) {
            const ssize_t got = read(fd, content.data() + taken, content.size() - taken);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                problem = SystemProblem(errno);
                ok = false;
                break;
            }
            if (got == 0) break;
            taken += static_cast<size_t>(got);
        }
        content.resize(taken);
        if (ok && taken > maxBytes) {
            problem = "longer than " + std::to_string(maxBytes) + " bytes";
            ok = false;
        }
    }
    close(fd);
    if (!ok) content.clear();
    return ok;
}

std::string WriteFileAtomically(const std::string& path, const std::string& text) {
    std::error_code error;
    // A symlink's target, so a settings file kept elsewhere (a dotfiles
    // checkout) is updated where it lies.
    std::filesystem::path target = std::filesystem::canonical(path, error);
    if (error) target = path;
    mode_t mode = 0666;
    bool exists = false;
    std::string problem = ReplaceableProblem(target.string(), mode, exists);
    if (!problem.empty()) return problem;
    const std::filesystem::path directory = target.parent_path();
    if (!directory.empty()) {
        std::filesystem::create_directories(directory, error);
        if (error) return "cannot make " + directory.string() + ": " + error.message();
    }
    const std::string temporary = target.string() + ".tmp-" + std::to_string(getpid());
    // A name left by a run that died is only a name: it is taken away, never
    // written through.
    unlink(temporary.c_str());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return "cannot write " + temporary + ": " + SystemProblem(errno);
    bool written = WriteAll(fd, text);
    if (written && exists) written = fchmod(fd, mode) == 0;
    if (written) written = fsync(fd) == 0;
    const int writeError = errno;
    if (close(fd) != 0 || !written) {
        const int closeError = errno;
        unlink(temporary.c_str());
        return "cannot write " + temporary + ": " + SystemProblem(written ? closeError : writeError);
    }
    // Something may have taken the file's place while it was written.
    problem = ReplaceableProblem(target.string(), mode, exists);
    if (!problem.empty()) {
        unlink(temporary.c_str());
        return problem;
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        const int renameError = errno;
        unlink(temporary.c_str());
        return "cannot replace " + target.string() + ": " + SystemProblem(renameError);
    }
    return "";
}
