/*
 * Checks before a run whether a path can take a text file, and writes the text there afterwards.
 * The check looks at what stands at the path, or at its folder when nothing does, then compares
 * the path with the files the run uses; it answers with the first obstacle, or an empty string.
 * The write tests for a regular file again, this time on the opened descriptor, because the path
 * may have changed meanwhile.
 */
#include "DumpTarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The path as it will be opened: absolute, links of existing folders resolved.
std::string resolved(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? fs::path(path).lexically_normal().string() : p.string();
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    // Device and inode match for hard links and symbolic links too, which a comparison of names
    // would miss. A file that does not exist yet has neither, so the paths are compared instead.
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return resolved(a) == resolved(b);
}

const char* kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO (writing the state would wait for a reader)";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

}  // namespace

std::string dumpTargetProblem(const std::string& target, const std::vector<std::string>& ownFiles,
                              const std::string& storePath) {
    struct stat st;
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return std::string("it is ") + kindOf(st.st_mode);
        if (::access(target.c_str(), W_OK) != 0)
            return std::string("it cannot be written (") + std::strerror(errno) + ")";
    } else if (errno != ENOENT && errno != ENOTDIR) {
        return std::strerror(errno);
    } else {
        std::string folder = fs::path(target).parent_path().string();
        if (folder.empty()) folder = ".";
        struct stat dir;
        if (::stat(folder.c_str(), &dir) != 0) return "its folder " + folder + " does not exist";
        if (!S_ISDIR(dir.st_mode)) return "its folder " + folder + " is not a folder";
        if (::access(folder.c_str(), W_OK | X_OK) != 0)
            return "its folder " + folder + " cannot be written (" + std::strerror(errno) + ")";
    }
    for (const std::string& own : ownFiles)
        if (!own.empty() && sameFile(target, own)) return "it is " + own + ", which the run needs";
    if (!storePath.empty()) {
        // With the store at /d/save, /d/save.bak is refused here, while /d/saves passes because
        // the dot is part of the prefix.
        const std::string store = resolved(storePath), mine = resolved(target);
        if (mine.size() > store.size() && mine.compare(0, store.size() + 1, store + ".") == 0)
            return "it is one of the files kept beside the store " + storePath;
    }
    return {};
}

std::string writeDumpFile(const std::string& target, const std::string& text) {
    // O_NONBLOCK: a FIFO put there since the start fails at once instead of waiting.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) return std::strerror(errno);
    struct stat st;
    std::string problem;
    // Emptied only after this test, and not by O_TRUNC at the open, so a wrong target is left as
    // it was.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        problem = "it is no longer a regular file";
    else if (::ftruncate(fd, 0) != 0)
        problem = std::strerror(errno);
    // write() may take part of the text; done marks where the next call goes on.
    for (size_t done = 0; problem.empty() && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            problem = std::strerror(errno);
        else
            done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0 && problem.empty()) problem = std::strerror(errno);
    return problem;
}
