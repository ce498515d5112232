// Start-up benchmark: time from process start to the main window shown and
// idle, and peak memory, for Plinder and for a bare Qt floor of the same
// shape, run alternately under one X server.
//
// Each program is started with PLINDER_REPORT_READY=1 and writes a line
// "ready ..." to stderr once its main window is exposed and the event loop is
// idle. The time is taken here, from just before posix_spawn to reading that
// line; the peak memory is the child's ru_maxrss from wait4 after it has been
// ended with SIGTERM. Every run gets a fresh, private XDG_CONFIG_HOME, so each
// start is a first start of a new user (or, with --seed-config, starts from a
// copy of the given settings folder).

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
    int runs = 15;
    int warmup = 2;
    double timeoutSeconds = 30;
    std::string plinder = PLINDER_EXE;
    std::string floor = FLOOR_EXE;
    std::optional<std::string> seedConfig;
    bool useDisplay = false; // use $DISPLAY instead of starting Xvfb
    std::string wm = "auto"; // window manager on our own Xvfb: auto, none or a program
    bool verbose = false;
    bool check = false; // exit 1 when outside the goal
    double goal = 1.2;
};

struct Phase {
    std::string name;
    double ms;
    double cpuMs;
};

struct Sample {
    double readyMs = 0; // spawn to "ready" line, measured here
    // The program's "phase <name> <ms> <cpu ms>" lines, in order: its own ms
    // since process start and the processor time it had used by then.
    std::vector<Phase> phases;
    double selfMs = -1; // the program's own figure since process start
    long maxRssKiB = 0; // ru_maxrss
    double cpuMs = 0;   // user + system time of the child
};

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "startup_bench: %s\n", what.c_str());
    std::exit(2);
}

void usage()
{
    std::puts("usage: plinder_startup_bench [--runs N] [--warmup N] [--plinder PATH] [--floor PATH]\n"
              "                             [--seed-config DIR] [--display] [--wm auto|none|PROGRAM]\n"
              "                             [--timeout SEC] [--goal RATIO] [--check] [--verbose]\n"
              "  --display      use the X server in $DISPLAY instead of starting Xvfb\n"
              "  --wm           window manager on our Xvfb (auto: openbox when installed);\n"
              "                 without one, maximised windows keep their normal size\n"
              "  --seed-config  copy DIR into each run's private XDG_CONFIG_HOME\n"
              "  --check        exit 1 when Plinder's medians are above goal x floor");
}

Options parseOptions(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                fail("missing value after " + a);
            return argv[++i];
        };
        const auto number = [&](double min) {
            const std::string v = value();
            char *end = nullptr;
            const double d = std::strtod(v.c_str(), &end);
            if (end == v.c_str() || *end || d < min)
                fail("bad value for " + a + ": " + v);
            return d;
        };
        if (a == "--runs")
            o.runs = int(number(1));
        else if (a == "--warmup")
            o.warmup = int(number(0));
        else if (a == "--timeout")
            o.timeoutSeconds = number(1);
        else if (a == "--goal")
            o.goal = number(1);
        else if (a == "--plinder")
            o.plinder = value();
        else if (a == "--floor")
            o.floor = value();
        else if (a == "--seed-config")
            o.seedConfig = value();
        else if (a == "--display")
            o.useDisplay = true;
        else if (a == "--wm")
            o.wm = value();
        else if (a == "--check")
            o.check = true;
        else if (a == "--verbose")
            o.verbose = true;
        else if (a == "--help" || a == "-h") {
            usage();
            std::exit(0);
        } else {
            usage();
            fail("unknown option " + a);
        }
    }
    return o;
}

// The environment of a child: ours, with some variables replaced.
class Environment {
public:
    explicit Environment(const std::map<std::string, std::string> &overrides)
    {
        for (char **e = environ; *e; ++e) {
            const std::string entry = *e;
            const auto eq = entry.find('=');
            if (eq != std::string::npos && overrides.count(entry.substr(0, eq)))
                continue;
            m_entries.push_back(entry);
        }
        for (const auto &[k, v] : overrides)
            m_entries.push_back(k + "=" + v);
        for (std::string &s : m_entries)
            m_pointers.push_back(s.data());
        m_pointers.push_back(nullptr);
    }
    char **get() { return m_pointers.data(); }

private:
    std::vector<std::string> m_entries;
    std::vector<char *> m_pointers;
};

// Starts `args` (a bare name is looked up in PATH) with an argument list,
// never through a shell. stdin is /dev/null; stdout and stderr go to the
// given descriptors, or to /dev/null for -1. Returns 0 or an errno value.
int spawn(pid_t &pid, std::vector<std::string> args, char **envp, int stdoutFd = -1, int stderrFd = -1)
{
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    for (const auto &[fd, target] : {std::pair{stdoutFd, STDOUT_FILENO}, std::pair{stderrFd, STDERR_FILENO}}) {
        if (fd >= 0)
            posix_spawn_file_actions_adddup2(&actions, fd, target);
        else
            posix_spawn_file_actions_addopen(&actions, target, "/dev/null", O_WRONLY, 0);
    }
    const int rc = args[0].find('/') != std::string::npos
                       ? posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp)
                       : posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}

bool inPath(const std::string &program)
{
    const char *path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t from = 0; from <= dirs.size();) {
        const size_t colon = std::min(dirs.find(':', from), dirs.size());
        if (access((fs::path(dirs.substr(from, colon - from)) / program).c_str(), X_OK) == 0)
            return true;
        from = colon + 1;
    }
    return false;
}

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Reads from `fd` until `done(text)` holds, the writer closes it, or the
// deadline passes. Returns whether `done` held.
template <typename Done>
bool readUntil(int fd, std::string &text, Clock::time_point t0, double timeoutMs, Done done)
{
    pollfd p{fd, POLLIN, 0};
    while (!done(text)) {
        const double left = timeoutMs - msSince(t0);
        if (left <= 0)
            return false;
        const int n = poll(&p, 1, int(left) + 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        char buf[4096];
        const ssize_t got = read(fd, buf, sizeof buf);
        if (got <= 0)
            return done(text);
        text.append(buf, size_t(got));
    }
    return true;
}

// Ends a child: SIGTERM, then SIGKILL after two seconds. Returns its usage.
rusage reap(pid_t pid)
{
    kill(pid, SIGTERM);
    rusage usage{};
    int status = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (true) {
        const pid_t r = wait4(pid, &status, WNOHANG, &usage);
        if (r == pid)
            return usage;
        if (r < 0 && errno != EINTR)
            fail(std::string("wait4: ") + std::strerror(errno));
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
            }
            return usage;
        }
        usleep(2000);
    }
}

// A private folder, removed again when it goes out of scope.
class TempDir {
public:
    TempDir()
    {
        char name[] = "/tmp/plinder-startup-XXXXXX";
        if (!mkdtemp(name))
            fail(std::string("mkdtemp: ") + std::strerror(errno));
        m_path = name;
    }
    ~TempDir()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const fs::path &path() const { return m_path; }

private:
    fs::path m_path;
};

// Starts Xvfb on a free display number and returns ":N" once it accepts
// clients (-displayfd writes the number when the server is ready).
std::string startXvfb(pid_t &pid)
{
    int fds[2];
    if (pipe(fds) != 0)
        fail("pipe failed");
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    const int rc = spawn(pid, {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                               "-nolisten", "tcp"},
                         environ);
    close(fds[1]);
    if (rc != 0)
        fail(std::string("cannot start Xvfb: ") + std::strerror(rc) + " (install the xvfb package, or use --display)");

    std::string number;
    readUntil(fds[0], number, Clock::now(), 10000,
              [](const std::string &t) { return t.find('\n') != std::string::npos; });
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' '))
        number.pop_back();
    if (number.empty()) {
        reap(pid);
        fail("Xvfb did not report a display within 10 s");
    }
    return ":" + number;
}

// Whether a window manager has announced itself on `display`.
bool windowManagerRunning(const std::string &display)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    Environment env({{"DISPLAY", display}});
    pid_t pid = 0;
    const int rc = spawn(pid, {"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, env.get(), fds[1]);
    close(fds[1]);
    std::string out;
    if (rc == 0)
        readUntil(fds[0], out, Clock::now(), 5000, [](const std::string &) { return false; });
    close(fds[0]);
    if (rc == 0)
        reap(pid);
    return out.find("window id") != std::string::npos;
}

// Starts the window manager `program` and waits until it has taken over.
void startWindowManager(const std::string &program, const std::string &display, const fs::path &config, pid_t &pid)
{
    Environment env({{"DISPLAY", display}, {"XDG_CONFIG_HOME", config.string()}});
    std::vector<std::string> args = {program};
    if (program == "openbox")
        args.push_back("--sm-disable");
    if (const int rc = spawn(pid, args, env.get()); rc != 0)
        fail("cannot start " + program + ": " + std::strerror(rc));
    if (!inPath("xprop")) {
        usleep(1000 * 1000); // no way to ask; give it a second
        return;
    }
    const auto t0 = Clock::now();
    while (!windowManagerRunning(display)) {
        if (msSince(t0) > 10000)
            fail(program + " did not take over the display within 10 s");
        usleep(50 * 1000);
    }
}

// Where the line "ready ..." starts in `text`, or npos.
size_t readyLineAt(const std::string &text)
{
    if (text.rfind("ready ", 0) == 0)
        return 0;
    const size_t at = text.find("\nready ");
    return at == std::string::npos ? at : at + 1;
}

// The "phase <name> <ms> <cpu ms>" lines of `text`; the name may hold spaces.
std::vector<Phase> phaseLines(const std::string &text)
{
    std::vector<Phase> phases;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.rfind("phase ", 0) != 0)
            continue;
        const size_t cpu = line.rfind(' ');
        const size_t ms = cpu == std::string::npos ? cpu : line.rfind(' ', cpu - 1);
        if (ms != std::string::npos && ms > 6)
            phases.push_back({line.substr(6, ms - 6), std::atof(line.c_str() + ms + 1), std::atof(line.c_str() + cpu + 1)});
    }
    return phases;
}

// One start of `exe`: spawn, wait for its ready line, end it, reap it.
std::optional<Sample> measure(const std::string &exe, const Options &o, const std::string &display)
{
    const TempDir home;
    const fs::path config = home.path() / "config";
    const fs::path runtime = home.path() / "runtime";
    fs::create_directories(config);
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    if (o.seedConfig)
        fs::copy(*o.seedConfig, config, fs::copy_options::recursive);

    Environment env({{"DISPLAY", display},
                     {"QT_QPA_PLATFORM", "xcb"},
                     {"PLINDER_REPORT_READY", "1"},
                     {"XDG_CONFIG_HOME", config.string()},
                     {"XDG_RUNTIME_DIR", runtime.string()}});

    int fds[2];
    if (pipe(fds) != 0)
        fail("pipe failed");
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    pid_t pid = 0;
    const auto t0 = Clock::now();
    const int rc = spawn(pid, {exe}, env.get(), -1, fds[1]);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        fail("cannot start " + exe + ": " + std::strerror(rc));
    }

    // Lines before "ready" are the program's own messages, kept for a failure.
    std::string text;
    const bool ready = readUntil(fds[0], text, t0, o.timeoutSeconds * 1000, [](const std::string &t) {
        const size_t at = readyLineAt(t);
        return at != std::string::npos && t.find('\n', at) != std::string::npos;
    });
    Sample sample;
    sample.readyMs = msSince(t0);
    close(fds[0]);
    const rusage usage = reap(pid);
    if (!ready) {
        std::fprintf(stderr, "startup_bench: %s reported no ready line within %.0f s; its stderr:\n%s\n", exe.c_str(),
                     o.timeoutSeconds, text.c_str());
        return std::nullopt;
    }
    sample.selfMs = std::atof(text.c_str() + readyLineAt(text) + 6);
    sample.phases = phaseLines(text);
    sample.maxRssKiB = usage.ru_maxrss;
    sample.cpuMs = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return sample;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Medians of each phase over `samples`, in the order the phases first came:
// the time since process start and the processor time used by then. Runs
// are compared phase by phase, so the time each phase took is the median of
// its own durations, not a difference of medians.
struct PhaseSummary {
    std::string name;
    double ms, cpuMs, took, cpuTook;
};

std::vector<PhaseSummary> phaseMedians(const std::vector<Sample> &samples)
{
    std::vector<std::string> names;
    std::map<std::string, std::vector<double>> ms, cpu, took, cpuTook;
    for (const Sample &s : samples) {
        double previous = 0, previousCpu = 0;
        for (const Phase &p : s.phases) {
            if (!ms.count(p.name))
                names.push_back(p.name);
            ms[p.name].push_back(p.ms);
            cpu[p.name].push_back(p.cpuMs);
            took[p.name].push_back(p.ms - previous);
            cpuTook[p.name].push_back(p.cpuMs - previousCpu);
            previous = p.ms;
            previousCpu = p.cpuMs;
        }
    }
    std::vector<PhaseSummary> result;
    for (const std::string &name : names)
        result.push_back({name, median(ms[name]), median(cpu[name]), median(took[name]), median(cpuTook[name])});
    return result;
}

void printPhases(const char *program, const std::vector<Sample> &samples)
{
    std::printf("%s\n", program);
    for (const PhaseSummary &p : phaseMedians(samples))
        std::printf("  %-16s at %7.1f ms (cpu %6.1f)   took %6.1f ms (cpu %6.1f)\n", p.name.c_str(), p.ms, p.cpuMs,
                    p.took, p.cpuTook);
}

struct Summary {
    double timeMedian, timeMin, selfMedian, rssMedian, rssMin, cpuMedian;
};

Summary summarise(const std::vector<Sample> &samples)
{
    std::vector<double> t, self, rss, cpu;
    for (const Sample &s : samples) {
        t.push_back(s.readyMs);
        self.push_back(s.selfMs);
        rss.push_back(double(s.maxRssKiB) / 1024.0);
        cpu.push_back(s.cpuMs);
    }
    return {median(t), *std::min_element(t.begin(), t.end()), median(self), median(rss),
            *std::min_element(rss.begin(), rss.end()), median(cpu)};
}

std::string loadAverage()
{
    std::string text;
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        char buf[128] = {};
        if (std::fgets(buf, sizeof buf, f))
            text = buf;
        std::fclose(f);
    }
    const size_t third = text.find(' ', text.find(' ', text.find(' ') + 1) + 1);
    return third == std::string::npos ? "unknown" : text.substr(0, third);
}

} // namespace

int main(int argc, char **argv)
{
    const Options o = parseOptions(argc, argv);
    for (const std::string &exe : {o.plinder, o.floor}) {
        if (access(exe.c_str(), X_OK) != 0)
            fail("not an executable: " + exe);
    }
    if (o.seedConfig && !fs::is_directory(*o.seedConfig))
        fail("--seed-config is not a folder: " + *o.seedConfig);
    signal(SIGPIPE, SIG_IGN);

    pid_t xvfb = 0, wm = 0;
    std::string display, wmName = "none";
    const TempDir wmConfig;
    if (o.useDisplay) {
        const char *d = std::getenv("DISPLAY");
        if (!d || !*d)
            fail("--display given but DISPLAY is not set");
        display = d;
        wmName = "whatever runs on it";
    } else {
        display = startXvfb(xvfb);
        const std::string program = o.wm == "auto" ? (inPath("openbox") ? "openbox" : "none") : o.wm;
        if (program != "none") {
            startWindowManager(program, display, wmConfig.path(), wm);
            wmName = program;
        }
    }

    std::printf("display %s%s, window manager: %s\n", display.c_str(), o.useDisplay ? "" : " (own Xvfb 1280x1024x24)",
                wmName.c_str());
    if (wmName == "none")
        std::printf("  (no window manager: maximised windows keep their normal size)\n");
    std::printf("%d runs each after %d warm-up, alternating; load average %s\n", o.runs, o.warmup,
                loadAverage().c_str());
    std::printf("settings: %s\n",
                o.seedConfig ? ("copy of " + *o.seedConfig).c_str() : "new and empty each run (a first start)");

    std::vector<Sample> plinder, floor;
    int failures = 0;
    for (int i = 0; i < o.warmup + o.runs; ++i) {
        // Swap which program goes first, so neither always follows the other.
        const bool plinderFirst = i % 2 == 0;
        for (int k = 0; k < 2; ++k) {
            const bool isPlinder = (k == 0) == plinderFirst;
            const std::optional<Sample> s = measure(isPlinder ? o.plinder : o.floor, o, display);
            if (!s) {
                ++failures;
                continue;
            }
            if (o.verbose)
                std::printf("  run %2d %-7s %7.1f ms (own %6.1f ms)  %6.1f MiB  cpu %6.1f ms%s\n", i,
                            isPlinder ? "Plinder" : "floor", s->readyMs, s->selfMs, double(s->maxRssKiB) / 1024.0,
                            s->cpuMs, i < o.warmup ? "  (warm-up)" : "");
            if (i >= o.warmup)
                (isPlinder ? plinder : floor).push_back(*s);
        }
    }
    if (wm > 0)
        reap(wm);
    if (xvfb > 0)
        reap(xvfb);

    if (plinder.empty() || floor.empty())
        fail("no complete measurement");

    const Summary p = summarise(plinder), f = summarise(floor);
    std::printf("\n%-8s %24s %24s %10s\n", "", "ready ms (median / min)", "peak MiB (median / min)", "cpu ms");
    std::printf("%-8s %14.1f / %7.1f %14.1f / %7.1f %10.1f\n", "Plinder", p.timeMedian, p.timeMin, p.rssMedian,
                p.rssMin, p.cpuMedian);
    std::printf("%-8s %14.1f / %7.1f %14.1f / %7.1f %10.1f\n", "floor", f.timeMedian, f.timeMin, f.rssMedian, f.rssMin,
                f.cpuMedian);
    const double timeRatio = p.timeMedian / f.timeMedian;
    const double rssRatio = p.rssMedian / f.rssMedian;
    std::printf("%-8s %24.2f %24.2f %10.2f\n", "ratio", timeRatio, rssRatio, p.cpuMedian / f.cpuMedian);
    std::printf("(the programs' own figures since process start, medians: Plinder %.1f ms, floor %.1f ms)\n",
                p.selfMedian, f.selfMedian);
    std::printf("\nphases (medians; the programs' own ms since process start, and processor ms):\n");
    printPhases("Plinder", plinder);
    printPhases("floor", floor);
    for (const PhaseSummary &p : phaseMedians(plinder)) {
        if (p.name == "splash painted")
            std::printf("first pixel: Plinder's splash painted at %.1f ms, the floor's main window ready at %.1f ms: "
                        "%s\n",
                        p.ms, f.selfMedian, p.ms < f.selfMedian ? "earlier" : "NOT earlier");
    }
    std::printf("load average at the end %s\n", loadAverage().c_str());
    const bool within = timeRatio <= o.goal && rssRatio <= o.goal;
    std::printf("goal: within %.2fx of the floor in time and memory: %s\n", o.goal, within ? "yes" : "NO");
    if (failures)
        std::printf("%d run(s) failed to report ready\n", failures);
    return o.check && !within ? 1 : 0;
}
