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
    bool verbose = false;
    bool check = false; // exit 1 when outside the goal
    double goal = 1.3;
};

struct Sample {
    double readyMs = 0;     // spawn to "ready" line, measured here
    double selfMs = -1;     // the program's own figure since process start
    long maxRssKiB = 0;     // ru_maxrss
    double cpuMs = 0;       // user + system time of the child
};

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "startup_bench: %s\n", what.c_str());
    std::exit(2);
}

void usage()
{
    std::puts("usage: plinder_startup_bench [--runs N] [--warmup N] [--plinder PATH] [--floor PATH]\n"
              "                             [--seed-config DIR] [--display] [--timeout SEC]\n"
              "                             [--goal RATIO] [--check] [--verbose]\n"
              "  --display      use the X server in $DISPLAY instead of starting Xvfb\n"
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

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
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

// Starts Xvfb on a free display number and returns ":N" once it accepts
// clients (-displayfd writes the number when the server is ready).
std::string startXvfb(pid_t &pid)
{
    int fds[2];
    if (pipe(fds) != 0)
        fail("pipe failed");
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
    std::vector<char *> argv;
    for (auto &s : args)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0)
        fail(std::string("cannot start Xvfb: ") + std::strerror(rc) + " (install the xvfb package, or use --display)");

    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto t0 = Clock::now();
    while (msSince(t0) < 10000) {
        if (poll(&p, 1, 200) <= 0)
            continue;
        char buf[32];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        number.append(buf, size_t(n));
        if (number.find('\n') != std::string::npos)
            break;
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' '))
        number.pop_back();
    if (number.empty()) {
        reap(pid);
        fail("Xvfb did not report a display within 10 s");
    }
    return ":" + number;
}

// One start of `exe`: spawn, wait for its ready line, end it, reap it.
std::optional<Sample> measure(const std::string &exe, const Options &o, const std::string &display)
{
    char dirTemplate[] = "/tmp/plinder-startup-XXXXXX";
    if (!mkdtemp(dirTemplate))
        fail("mkdtemp failed");
    const fs::path home = dirTemplate;
    const fs::path config = home / "config";
    fs::create_directories(config);
    if (o.seedConfig)
        fs::copy(*o.seedConfig, config, fs::copy_options::recursive);
    const fs::path runtime = home / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);

    Environment env({{"DISPLAY", display},
                     {"QT_QPA_PLATFORM", "xcb"},
                     {"PLINDER_REPORT_READY", "1"},
                     {"XDG_CONFIG_HOME", config.string()},
                     {"XDG_RUNTIME_DIR", runtime.string()}});

    int fds[2];
    if (pipe(fds) != 0)
        fail("pipe failed");
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[1]);

    std::string path = exe;
    std::vector<char *> argv = {path.data(), nullptr};
    pid_t pid = 0;
    const auto t0 = Clock::now();
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), env.get());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        fs::remove_all(home);
        fail("cannot start " + exe + ": " + std::strerror(rc));
    }

    Sample sample;
    std::string pending, diagnostics;
    bool ready = false;
    pollfd p{fds[0], POLLIN, 0};
    while (!ready) {
        const double left = o.timeoutSeconds * 1000 - msSince(t0);
        if (left <= 0)
            break;
        const int n = poll(&p, 1, int(left) + 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        char buf[4096];
        const ssize_t got = read(fds[0], buf, sizeof buf);
        if (got <= 0)
            break; // the program ended without reporting
        pending.append(buf, size_t(got));
        size_t eol;
        while ((eol = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, eol);
            pending.erase(0, eol + 1);
            if (line.rfind("ready", 0) == 0) {
                sample.readyMs = msSince(t0);
                sample.selfMs = std::atof(line.c_str() + 5);
                ready = true;
                break;
            }
            diagnostics += line + "\n";
        }
    }
    close(fds[0]);
    const rusage usage = reap(pid);
    fs::remove_all(home);
    if (!ready) {
        std::fprintf(stderr, "startup_bench: %s reported no ready line within %.0f s; its stderr:\n%s%s\n",
                     exe.c_str(), o.timeoutSeconds, diagnostics.c_str(), pending.c_str());
        return std::nullopt;
    }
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

    pid_t xvfb = 0;
    std::string display;
    if (o.useDisplay) {
        const char *d = std::getenv("DISPLAY");
        if (!d || !*d)
            fail("--display given but DISPLAY is not set");
        display = d;
    } else {
        display = startXvfb(xvfb);
    }

    std::printf("display %s%s, %d runs each after %d warm-up, alternating\n", display.c_str(),
                o.useDisplay ? "" : " (own Xvfb 1280x1024x24)", o.runs, o.warmup);
    std::printf("config: %s\n", o.seedConfig ? ("copy of " + *o.seedConfig).c_str() : "fresh and empty (first start)");

    std::vector<Sample> plinder, floor;
    int failures = 0;
    for (int i = 0; i < o.warmup + o.runs; ++i) {
        // Alternate which program goes first, so neither always follows the other.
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
    std::printf("(own figures since process start, medians: Plinder %.1f ms, floor %.1f ms)\n", p.selfMedian,
                f.selfMedian);
    const bool within = timeRatio <= o.goal && rssRatio <= o.goal;
    std::printf("goal: within %.2fx of the floor in time and memory: %s\n", o.goal, within ? "yes" : "NO");
    if (failures)
        std::printf("%d run(s) failed to report ready\n", failures);
    return o.check && !within ? 1 : 0;
}
