// One lookup in a generated hive of a hostile shape, with the time it takes
// and the process's peak memory. One shape per run, so the peak is its own:
//   hivebench deep N       one key N levels deep (about 2N bytes)
//   hivebench deletions N  N keys, each deleted again by a [-key] line
//   hivebench flat N       N keys side by side
// The hive is written to a temporary file and removed afterwards. The
// reader's size limit is raised to the file's size, so that any size can be
// measured.

#include "platform/registry/HiveRegistry.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

using namespace plinder::registry;

namespace {

std::string hive(const std::string &shape, long n)
{
    std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
    if (shape == "deep") {
        text += "[HKEY_LOCAL_MACHINE";
        for (long i = 0; i < n; ++i)
            text += "\\a";
        text += "]\r\n\"V\"=\"deep\"\r\n";
    } else if (shape == "deletions") {
        for (long i = 0; i < n; ++i)
            text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\K" + std::to_string(i) + "]\r\n";
        for (long i = 0; i < n; ++i)
            text += "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\K" + std::to_string(i) + "]\r\n";
    } else {
        for (long i = 0; i < n; ++i)
            text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\K" + std::to_string(i) + "]\r\n\"V\"=\"x\"\r\n";
    }
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const std::string shape = argv[1];
    const long n = argc > 2 ? std::atol(argv[2]) : 50000;
    char path[] = "/tmp/hivebench-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0)
        return 1;
    ::close(fd);
    const std::string text = hive(shape, n);
    std::ofstream(path, std::ios::binary) << text;

    HiveRegistry api{std::string(path), text.size()};
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    RegKey key = 0;
    const LSTATUS status = api.RegOpenKeyExA(RootKey(HKeyLocalMachine), "SOFTWARE", 0, access::Read, &key);
    const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status == err::Success)
        api.RegCloseKey(key);
    ::unlink(path);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("%s n=%ld file=%.2f MB status=%d wall=%.3f s cpu=%.3f s peak=%.1f MB\n", shape.c_str(), n,
                text.size() / 1e6, int(status), wall, cpu, usage.ru_maxrss / 1024.0);
    return 0;
}
