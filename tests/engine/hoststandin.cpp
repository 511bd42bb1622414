/*
 * Forks a process that reads one command per line from one pipe and answers each with one line on
 * another. Every public method formats a command and then blocks in command() until that answer
 * arrives, so its effect is complete by the time the method returns. The process opens each locked
 * file once, keyed by name, so all locks on that file share one open file description, and unlock
 * drops them together by closing it. An empty line, which is what end of input yields, makes the
 * process exit.
 */
#include "tests/engine/hoststandin.h"

#include <fcntl.h>
#include <map>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ravelda::engine::test {

namespace {

// Reads one byte at a time so that nothing past the newline is taken from the pipe. At end of
// input it returns whatever it has read, which may be empty.
std::string readLine(int fd) {
    std::string line;
    char c = 0;
    while (::read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

void writeLine(int fd, const std::string& line) {
    const std::string text = line + "\n";
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) ::_exit(3);
}

// The process's side: one command per line, one answer per command.
[[noreturn]] void serve(const std::filesystem::path& folder, int in, int out) {
    std::map<std::string, int> open; // files it holds locks on, by name
    for (;;) {
        std::istringstream words(readLine(in));
        std::string verb, name;
        words >> verb >> name;
        const auto path = folder / name;
        if (verb == "create") {
            long long modified = 0;
            words >> modified;
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            const std::string bytes(2048, '\0');
            // The 2048 zero bytes make the 2 KiB lock file. When modified is 0, utimensat is
            // skipped, so the file keeps the time its write gave it.
            const bool ok = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == 2048;
            if (fd >= 0) ::close(fd);
            const timespec times[2] = {{modified, 0}, {modified, 0}};
            writeLine(out,
                      ok && (modified == 0 || ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0)
                          ? "ok"
                          : "failed");
        } else if (verb == "remove") {
            writeLine(out, ::unlink(path.c_str()) == 0 ? "ok" : "failed");
        } else if (verb == "lock") {
            unsigned long long offset = 0, length = 0;
            std::string kind;
            words >> offset >> length >> kind;
            // The descriptor is opened once and then reused, so each later lock on this file joins
            // the same open file description.
            if (!open.count(name)) open[name] = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
            struct flock fl {};
            fl.l_type = kind == "exclusive" ? F_WRLCK : F_RDLCK;
            fl.l_whence = SEEK_SET;
            fl.l_start = static_cast<off_t>(offset);
            fl.l_len = static_cast<off_t>(length);
            // F_OFD_SETLK never waits, so a conflicting holder produces busy immediately rather
            // than blocking the process.
            writeLine(out, ::fcntl(open[name], F_OFD_SETLK, &fl) == 0 ? "ok" : "busy");
        } else if (verb == "unlock") {
            if (open.count(name)) ::close(open[name]); // drops every lock taken through it
            open.erase(name);
            writeLine(out, "ok");
        } else {
            ::_exit(0);
        }
    }
}

} // namespace

HostStandIn::HostStandIn(std::filesystem::path folder) : folder_(std::move(folder)) {
    int down[2], up[2];
    if (::pipe2(down, O_CLOEXEC) != 0 || ::pipe2(up, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot create the stand-in's pipes");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("cannot start the stand-in");
    if (pid_ == 0) {
        // Only its pipes go with it: a table's descriptors shared with the test would keep the
        // test's own locks alive after the test closed them.
        ::dup2(down[0], 0);
        ::dup2(up[1], 1);
        ::close_range(3, ~0U, 0);
        serve(folder_, 0, 1);
    }
    ::close(down[0]);
    ::close(up[1]);
    to_ = down[1];
    from_ = up[0];
}

// Closing to_ makes the process read an empty line and exit. waitpid then reaps it, and its exit
// releases every lock it held.
HostStandIn::~HostStandIn() {
    ::close(to_); // the process reads end of input and ends
    ::close(from_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

std::string HostStandIn::command(const std::string& line) {
    const std::string text = line + "\n";
    if (::write(to_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("the stand-in is gone");
    return readLine(from_);
}

void HostStandIn::createLockFile(const std::string& name, std::time_t modified) {
    if (command("create " + name + " " + std::to_string(modified)) != "ok")
        throw std::runtime_error("the stand-in cannot create " + name);
}

void HostStandIn::removeLockFile(const std::string& name) {
    if (command("remove " + name) != "ok")
        throw std::runtime_error("the stand-in cannot remove " + name);
}

bool HostStandIn::lock(const std::string& file, std::uint64_t offset, std::uint64_t length,
                       bool exclusive) {
    return command("lock " + file + " " + std::to_string(offset) + " " + std::to_string(length) +
                   (exclusive ? " exclusive" : " shared")) == "ok";
}

void HostStandIn::unlockAll(const std::string& file) {
    command("unlock " + file);
}

} // namespace ravelda::engine::test
