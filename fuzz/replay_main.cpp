// Corpus player for builds without libFuzzer: runs LLVMFuzzerTestOneInput
// once on every file named on the command line or found in a folder named
// there. A crash or a sanitizer report ends the program as it would the
// fuzzer; an unreadable file or an empty corpus is a failure, so a test
// never passes on nothing.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

bool runFile(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return false;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A copy of exactly the file's size, so that a read past the input is a
    // read past a heap block, as under the fuzzer.
    // An empty input still comes with a valid pointer, as from the fuzzer.
    std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    static const std::uint8_t none = 0;
    LLVMFuzzerTestOneInput(data.empty() ? &none : data.data(), data.size());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path p(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(p, ec)) {
            for (const auto &e : std::filesystem::directory_iterator(p, ec))
                if (e.is_regular_file())
                    files.push_back(e.path());
        } else {
            files.push_back(p);
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "usage: %s <corpus folder or file>...: no inputs found\n", argv[0]);
        return 2;
    }
    int failed = 0;
    for (const auto &f : files)
        if (!runFile(f))
            ++failed;
    std::printf("%zu inputs run, %d unreadable\n", files.size(), failed);
    return failed ? 1 : 0;
}
