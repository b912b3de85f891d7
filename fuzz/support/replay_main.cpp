// The ordinary build's driver of a fuzz target: runs every file of the
// directories (or files) it is given through LLVMFuzzerTestOneInput, so the
// corpus and every input that once broke a reader are read again in each
// test run. A crash or broken property aborts; a call slower than the bound
// fails the run.

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/fuzz_support.h"

namespace {

constexpr double kSlowestAllowedMs = 100.0;

// Processor time of this thread, so the time a loaded machine keeps the call
// waiting for a processor is not counted as the reader's.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

double runOnce(const std::string& bytes) {
    const double start = threadCpuMs();
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return threadCpuMs() - start;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const fs::path given(argv[i]);
        if (fs::is_directory(given)) {
            for (const auto& entry : fs::recursive_directory_iterator(given))
                if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
                    files.push_back(entry.path());
        } else if (fs::is_regular_file(given)) {
            files.push_back(given);
        } else {
            std::fprintf(stderr, "replay: %s is neither a file nor a directory\n", argv[i]);
            return 2;
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "replay: no inputs given\n");
        return 2;
    }
    int slow = 0;
    double slowest = 0;
    std::string slowestName;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        double ms = runOnce(bytes);
        // A busy machine can stall one call; only a call slow every time counts.
        for (int retry = 0; retry < 2 && ms > kSlowestAllowedMs; ++retry) ms = std::min(ms, runOnce(bytes));
        if (ms > slowest) {
            slowest = ms;
            slowestName = file.string();
        }
        if (ms > kSlowestAllowedMs) {
            std::fprintf(stderr, "replay: %s took %.1f ms (bound %.0f ms)\n", file.c_str(), ms, kSlowestAllowedMs);
            ++slow;
        }
    }
    std::printf("replay: %zu inputs, slowest %.2f ms (%s)\n", files.size(), slowest, slowestName.c_str());
    return slow == 0 ? 0 : 1;
}
