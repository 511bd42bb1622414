/*
 * Starts a private smbd on a free loopback port and runs smbclient against it, and also runs any
 * program while collecting its combined output and exit status. start forks a child whose standard
 * output and error go into a pipe; runProgram reads that pipe to end of file and then reaps the
 * child. The SambaServer constructor writes smb.conf into its temporary folder, starts smbd in a
 * process group of its own, and reads its output until it reports readiness. It then hands the
 * pipe to a drain thread. The destructor signals the whole group and joins that thread, and any
 * failed stage leaves unavailable_ set instead.
 */
#include "tests/engine/sambaserver.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ravelda::engine::test {

namespace {

// How long smbd may take to start on a busy machine before the test gives up on it.
constexpr int kStartBoundMs = 60000;

// Only this fixed list of folders is searched, not PATH; an empty string means no executable of
// that name was found.
std::string findProgram(const std::string& name) {
    for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin", "/usr/local/sbin"}) {
        const std::string path = std::string(dir) + "/" + name;
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return {};
}

// Starts a program with its output on a pipe; returns its pid and the pipe's reading end.
pid_t start(const std::vector<std::string>& args, int& output, bool ownGroup) {
    int fds[2];
    // Both ends are close-on-exec so that no other program inherits them; the copies dup2 makes on
    // 1 and 2 do not carry the flag, so the child's program keeps those.
    if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        // As leader of its own group, with group id equal to its pid, the child and everything it
        // forks can be signalled at once through kill on -pid.
        if (ownGroup) ::setpgid(0, 0);
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        // Standard input reads from /dev/null, so a program that reads it sees end of file rather
        // than waiting on the test's terminal.
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        ::close_range(3, ~0U, 0); // nothing of the test's open files goes with it
        // execv takes a null-terminated array of char*; the strings stay owned by args, which
        // lives until exec replaces the process or _exit ends it.
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // The writing end was closed above, so a read on this end returns 0 once the child and every
    // process that inherited the end have closed it.
    output = fds[0];
    return pid;
}

// Blocks until the process ends; a process ended by a signal yields -1 rather than a status.
int exitCodeOf(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Binding to port 0 makes the kernel choose a free port, which getsockname reads back; the socket
// is closed so smbd can bind that port. A failed socket, bind or getsockname gives 0.
int freeLoopbackPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

// The share forces this user, so files written through smbd belong to whoever runs the test;
// "root" is used when the effective uid has no passwd entry.
std::string userName() {
    const passwd* p = ::getpwuid(::geteuid());
    return p ? p->pw_name : "root";
}

} // namespace

// A pipe that cannot be made gives exitCode -1 and empty output. Otherwise the output is read
// until every writer has closed the pipe, and only then is the child reaped.
ProgramRun runProgram(const std::vector<std::string>& args) {
    int output = -1;
    const pid_t pid = start(args, output, false);
    ProgramRun run;
    if (pid < 0) return run;
    char buffer[4096];
    for (ssize_t n; (n = ::read(output, buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, static_cast<std::size_t>(n));
    ::close(output);
    run.exitCode = exitCodeOf(pid);
    return run;
}

SambaServer::SambaServer(const std::filesystem::path& shared) {
    const std::string smbd = findProgram("smbd");
    if (smbd.empty() || findProgram("smbclient").empty()) {
        unavailable_ = "samba (smbd and smbclient) is not installed; scripts/install-deps "
                       "installs it";
        return;
    }
    port_ = freeLoopbackPort();
    // Each state folder is created inside the temporary folder, so smbd keeps no state in system
    // folders and nothing survives the object.
    const auto state = [&](const char* name) {
        std::filesystem::create_directories(dir_ / name);
        return (dir_ / name).string();
    };
    config_ = dir_ / "smb.conf";
    // In the share, strict locking makes smbd check byte-range locks on each read and write,
    // disabling both kinds of oplocks keeps clients from caching file data, and posix locking maps
    // client locks onto the file system's own locks.
    std::ofstream(config_) << "[global]\n"
                           << "  server role = standalone server\n"
                           << "  interfaces = 127.0.0.1\n"
                           << "  bind interfaces only = yes\n"
                           << "  smb ports = " << port_ << "\n"
                           << "  disable netbios = yes\n"
                           << "  private dir = " << state("private") << "\n"
                           << "  lock directory = " << state("lock") << "\n"
                           << "  state directory = " << state("state") << "\n"
                           << "  cache directory = " << state("cache") << "\n"
                           << "  pid directory = " << state("pid") << "\n"
                           << "  ncalrpc dir = " << state("ncalrpc") << "\n"
                           << "  log file = " << (dir_ / "smbd.log").string() << "\n"
                           << "  passdb backend = tdbsam\n"
                           << "  map to guest = Bad User\n"
                           << "  load printers = no\n"
                           << "  printcap name = /dev/null\n"
                           << "  disable spoolss = yes\n"
                           << "[data]\n"
                           << "  path = " << shared.string() << "\n"
                           << "  read only = no\n"
                           << "  guest ok = yes\n"
                           << "  force user = " << userName() << "\n"
                           << "  strict locking = yes\n"
                           << "  oplocks = no\n"
                           << "  level2 oplocks = no\n"
                           << "  posix locking = yes\n";
    int output = -1;
    // --foreground keeps smbd as the forked child whose pid is known, --no-process-group leaves it
    // in the group setpgid made, and --debug-stdout sends its log to the pipe that is read for
    // readiness.
    pid_ = start({smbd, "-s", config_.string(), "--foreground", "--no-process-group",
                  "--debug-stdout", "-d2"},
                 output, true);
    if (pid_ < 0) {
        unavailable_ = "smbd could not be started";
        return;
    }
    // Ready once it says so; its output up to then tells why when it ends instead.
    std::string said, line;
    bool ready = false;
    pollfd p{output, POLLIN, 0};
    // Each byte gets its own wait of kStartBoundMs, so start-up fails only after 60 s with no
    // output at all; end of file or a read error ends the loop as well.
    while (!ready && ::poll(&p, 1, kStartBoundMs) > 0) {
        char c = 0;
        if (::read(output, &c, 1) != 1) break;
        said += c;
        // line holds only the text since the last newline, so the readiness phrase must appear
        // within a single line.
        line = c == '\n' ? std::string() : line + c;
        ready = line.find("waiting for connections") != std::string::npos;
    }
    if (!ready) {
        ::kill(-pid_, SIGKILL);
        exitCodeOf(pid_);
        pid_ = -1;
        ::close(output);
        unavailable_ = "smbd did not start:\n" + said;
        return;
    }
    // From here on the thread owns the reading end: it discards output until smbd's group exits,
    // then closes the end, and the destructor joins it.
    drain_ = std::thread([output] {
        char buffer[4096];
        while (::read(output, buffer, sizeof buffer) > 0) {
        }
        ::close(output);
    });
}

// SIGTERM goes to the whole group, the leader is reaped, and SIGKILL then reaches any member still
// alive. Nothing is signalled when pid_ is not positive, as after a failed start.
SambaServer::~SambaServer() {
    if (pid_ > 0) {
        ::kill(-pid_, SIGTERM); // smbd and the processes it started for clients
        exitCodeOf(pid_);
        ::kill(-pid_, SIGKILL); // any of its helpers still there
    }
    if (drain_.joinable()) drain_.join();
}

// -N skips the password so the guest mapping lets the client in, -s makes it use the server's
// configuration file, and -c runs the commands and exits.
ProgramRun SambaServer::client(const std::string& commands) const {
    return runProgram({findProgram("smbclient"), "//127.0.0.1/data", "-p", std::to_string(port_),
                       "-s", config_.string(), "-N", "-c", commands});
}

} // namespace ravelda::engine::test
