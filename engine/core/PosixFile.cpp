// File reads and atomic replacement straight on open/read/write/fsync/rename.
#include "engine/core/PosixFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nc {
namespace {

std::atomic<void (*)()> beforeRenameHook{nullptr};

// Reads errno at once, before anything else can change it.
std::string SystemError(std::string_view step, const std::filesystem::path& path) {
    const std::string reason = SystemReason();
    return std::string(step) + " " + path.string() + ": " + reason;
}

// After a failed STEP on the file: Missing when there is no such file.
ReadResult NotOpened(std::string_view step, const std::filesystem::path& file) {
    ReadResult result;
    result.status = errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
    result.error = SystemError(step, file);
    return result;
}

// A rename is only durable once the folder entry is on disk too.
bool SyncFolder(const std::filesystem::path& folder, std::string& error) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = SystemError("open folder", folder);
        return false;
    }
    // Some file systems cannot sync a folder; the rename itself has still happened.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    if (!synced) error = SystemError("fsync folder", folder);
    ::close(fd);
    return synced;
}

}  // namespace

std::string SystemReason() {
    return std::error_code(errno, std::generic_category()).message();
}

ReadResult ReadWholeFile(const std::filesystem::path& file, std::size_t maxBytes) {
    // Only a regular file is opened: opening a FIFO blocks until a writer comes, and a device is
    // no store.
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return NotOpened("stat", file);
    ReadResult result;
    if (!S_ISREG(info.st_mode)) {
        result.error = file.string() + " is not a regular file";
        return result;
    }
    // Non-blocking, so that a FIFO put in its place since the check cannot hang the start either.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return NotOpened("open", file);
    // Room for the size it had, and one byte past it, growing up to one byte past the bound: a file
    // that grows while being read is still caught, and a small file costs no more than its size.
    const std::size_t bound = maxBytes + 1;
    std::string buffer(std::min(bound, static_cast<std::size_t>(info.st_size) + 1), '\0');
    std::size_t total = 0;
    while (total < bound) {
        if (total == buffer.size()) buffer.resize(std::min(bound, buffer.size() * 2));
        const ssize_t got = ::read(fd, buffer.data() + total, buffer.size() - total);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            result.error = SystemError("read", file);
            ::close(fd);
            return result;
        }
        if (got == 0) break;
        total += static_cast<std::size_t>(got);
    }
    ::close(fd);
    if (total > maxBytes) {
        result.status = ReadStatus::TooLarge;
        return result;
    }
    buffer.resize(total);
    result.status = ReadStatus::Ok;
    result.contents = std::move(buffer);
    return result;
}

bool ReplaceFileAtomically(const std::filesystem::path& link, std::string_view contents, std::string& error) {
    std::filesystem::path file = link;
    if (!FollowLinks(file, error)) return false;
    std::filesystem::path temp = file;
    temp += ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = SystemError("open", temp);
        return false;
    }
    const bool written = WriteAll(fd, contents);
    if (!written) error = SystemError("write", temp);
    const bool synced = written && ::fsync(fd) == 0;
    if (written && !synced) error = SystemError("fsync", temp);
    const bool closed = ::close(fd) == 0;
    if (synced && !closed) error = SystemError("close", temp);
    if (!closed || !synced) {
        ::unlink(temp.c_str());
        return false;
    }
    if (auto hook = beforeRenameHook.load()) hook();
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        error = SystemError("rename " + temp.string() + " to", file);
        ::unlink(temp.c_str());
        return false;
    }
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    return SyncFolder(folder, error);
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

int OpenForWriting(const std::filesystem::path& file, std::string& error) {
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) {
        error = errno == ENXIO ? "it is a FIFO that no process reads" : SystemReason();
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = SystemReason();
        ::close(fd);
        return -1;
    }
    return fd;
}

bool FollowLinks(std::filesystem::path& file, std::string& error) {
    constexpr int kMaxHops = 40;  // as the kernel allows
    for (int hop = 0; hop < kMaxHops; ++hop) {
        struct stat info {};
        if (::lstat(file.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        std::error_code ec;
        const std::filesystem::path target = std::filesystem::read_symlink(file, ec);
        if (ec) {
            error = "read link " + file.string() + ": " + ec.message();
            return false;
        }
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
    error = file.string() + ": too many levels of symbolic links";
    return false;
}

void SetBeforeRenameHookForTests(void (*hook)()) {
    beforeRenameHook.store(hook);
}

}  // namespace nc
