// Runs a fuzz entry point over every file of the given folders or files, for CTest under gcc.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

// Defined by the fuzz target linked in with this main; C linkage keeps the name the one libFuzzer
// uses.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {
int RunFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators keep whitespace bytes, and the extra parentheses stop this from
    // being read as a function declaration.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A failed Check traps and ends the process, so returning from here means the input passed.
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg))
                if (entry.is_regular_file())
                    count += RunFile(entry.path());
        } else {
            count += RunFile(arg);
        }
    }
    std::cout << "replayed " << count << " inputs\n";
    // A run that replayed nothing fails, so an empty folder cannot pass as a successful test.
    return count > 0 ? 0 : 1;
}
