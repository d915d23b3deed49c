#include "bench_folders.h"

#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <vector>

namespace
{

struct Made {
    std::mutex lock;
    std::vector<std::filesystem::path> folders;
    // Static destructors run after main and after the benchmarks' own
    // function-local tables are gone or, when leaked on purpose, abandoned.
    ~Made()
    {
        std::error_code ignored;
        for (const auto &folder : folders)
            std::filesystem::remove_all(folder, ignored);
    }
};

Made &made()
{
    static Made folders;
    return folders;
}

} // namespace

std::string FreshFolder(const std::string &kind)
{
    Made &registry = made();
    const std::lock_guard guard(registry.lock);
    const auto folder = std::filesystem::temp_directory_path() /
                        ("lantica-bench-" + kind + "-" + std::to_string(::getpid()) + "-" +
                         std::to_string(registry.folders.size()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    registry.folders.push_back(folder);
    return folder.string();
}
