// Whole-file reads with a size bound and crash-safe file replacement, on POSIX calls (content
// files and the preference store).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace nc {

enum class ReadStatus { Ok, Missing, TooLarge, Failed };

struct ReadResult {
    ReadStatus status = ReadStatus::Failed;
    std::string contents;  // when Ok
    std::string error;     // when Missing or Failed: the step, the path and the system's reason
};

// TooLarge when the file holds more than MAXBYTES. Failed, without opening it, when FILE is not a
// regular file (a folder, a FIFO, a device).
ReadResult ReadWholeFile(const std::filesystem::path& file, std::size_t maxBytes);

// Writes FILE.tmp, syncs it, renames it over FILE and syncs the folder, so that a crash at any
// point leaves either the old file or the new one. A FILE that is a symbolic link is replaced
// where the link leads (the temporary file beside it), and the link stays. On failure the old
// file is untouched and ERROR names the step, the path and the system's reason.
bool ReplaceFileAtomically(const std::filesystem::path& file, std::string_view contents, std::string& error);

// Opens FILE for writing (created, a regular file emptied) without ever waiting: a FIFO that no
// process reads is refused at once instead of blocking until one comes. Devices and read FIFOs are
// written as they are. The descriptor blocks on writes as usual; -1 with the reason in ERROR (the
// caller names the file).
int OpenForWriting(const std::filesystem::path& file, std::string& error);
// FILE becomes what its symbolic links lead to; a path that is no link, or is missing, stays as
// it is. False with ERROR when a link cannot be read or links lead round in a loop.
bool FollowLinks(std::filesystem::path& file, std::string& error);
// Writes all of DATA, going on after interrupted writes; false with errno set by the failed write.
bool WriteAll(int fd, std::string_view data);
// What errno says, read at once, before anything else can change it.
std::string SystemReason();

// Test seam: called after the temporary file is synced and closed, just before the rename, so a
// test can kill the process at the worst moment. Null (the default) does nothing.
void SetBeforeRenameHookForTests(void (*hook)());

}  // namespace nc
