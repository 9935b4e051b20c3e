/*
 * Makes one kind of bad file at a time at a given path and compares what a reader answers for it
 * with what the test expects. The checking loop rebuilds the path for each expected answer, and
 * the names of the kinds serve both its messages and the exception thrown when a file cannot be
 * made.
 */
#include "support/bad_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace testing_support {

std::string_view name_of(BadFile kind) {
    switch (kind) {
        case BadFile::Fifo:
            return "a FIFO";
        case BadFile::Folder:
            return "a folder";
        case BadFile::Device:
            return "a device";
        case BadFile::Oversized:
            return "an oversized file";
        case BadFile::Empty:
            return "an empty file";
        case BadFile::NulFilled:
            return "a NUL-filled file";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

void put_bad_file(const std::string& path, BadFile kind, uint64_t limit) {
    namespace fs = std::filesystem;
    fs::create_directories(fs::path(path).parent_path());
    // mkfifo and mknod fail on a path that exists, and the last kind made there may have been a
    // folder.
    fs::remove_all(path);
    bool made = true;
    switch (kind) {
        case BadFile::Fifo:
            made = ::mkfifo(path.c_str(), 0666) == 0;
            break;
        case BadFile::Folder:
            made = fs::create_directory(path);
            break;
        case BadFile::Device:
            made = ::geteuid() == 0 ? ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 5)) == 0
                                    : ::mkfifo(path.c_str(), 0666) == 0;
            break;
        case BadFile::Oversized: {
            int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            // ftruncate sets the length without writing data: a limit of 1000 gives a file of 1001
            // bytes, the smallest size above it.
            made = fd >= 0 && ::ftruncate(fd, static_cast<off_t>(limit + 1)) == 0;
            if (fd >= 0) ::close(fd);
            break;
        }
        case BadFile::Empty:
            // Opening the stream creates the file, and the temporary closes it at the end of the
            // statement.
            std::ofstream(path, std::ios::binary).flush();
            break;
        case BadFile::NulFilled:
            std::ofstream(path, std::ios::binary) << std::string(4096, '\0');
            break;
    }
    if (!made)
        throw std::runtime_error("could not make " + std::string(name_of(kind)) + " at " + path);
}

std::vector<std::string> check_bad_files(const std::string& path, uint64_t limit,
                                         const std::function<std::string()>& read,
                                         std::span<const BadFileAnswer> answers) {
    std::vector<std::string> differences;
    for (const BadFileAnswer& expected : answers) {
        // Made anew for each answer, so a reader that moved or deleted the last file does not
        // disturb the next check. The last kind stays at the path afterwards.
        put_bad_file(path, expected.kind, limit);
        const std::string answer = read();
        if (answer != expected.answer) {
            differences.push_back(std::string(name_of(expected.kind)) + ": answered \"" + answer +
                                  "\", not \"" + expected.answer + "\"");
        }
    }
    return differences;
}

}  // namespace testing_support
