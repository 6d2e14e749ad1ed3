/*
 * Locates, loads and version-checks the decoder module through dlopen. The no-argument
 * MovieModuleCandidates turns the running executable's path into the two fixed candidate paths.
 * LoadMovieModule loads the first that exists and asks its entry symbol for the function table,
 * and SharedMovieModule runs that once per process, keeping either the table or the failure text
 * for every later call.
 */
#include "platform/movie/movie_module.h"

#include <dlfcn.h>

#include <algorithm>

namespace tavrin {

std::vector<std::filesystem::path> MovieModuleCandidates(const std::filesystem::path& programDir) {
    return {
        programDir / TAVRIN_MOVIE_MODULE_NAME,
        (programDir / TAVRIN_MOVIE_MODULE_RELDIR / TAVRIN_MOVIE_MODULE_NAME).lexically_normal()};
}

std::vector<std::filesystem::path> MovieModuleCandidates() {
    std::error_code ec;
    // On Linux this link names the running binary; if it cannot be read there are no candidates,
    // and loading then reports "not found" with an empty list.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !self.has_parent_path()) return {};
    return MovieModuleCandidates(self.parent_path());
}

const TavrinMovieModule* LoadMovieModule(std::span<const std::filesystem::path> candidates,
                                         std::string& error) {
    // The first module found is the one used: a damaged or stale module beside the program is
    // reported, not passed over for another build's.
    const auto found = std::find_if(candidates.begin(), candidates.end(), [](const auto& path) {
        std::error_code ec;
        return std::filesystem::exists(path, ec);
    });
    if (found == candidates.end()) {
        error = "the movie decoder module was not found:";
        for (const auto& path : candidates) error += " " + path.string();
        return nullptr;
    }
    void* handle = dlopen(found->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        error = reason ? reason : "cannot load " + found->string();
        return nullptr;
    }
    // Clears any earlier message so that a dlerror after dlsym reports only the lookup's own
    // failure.
    dlerror();
    const auto entry = reinterpret_cast<TavrinMovieModuleEntry>(dlsym(handle, kMovieModuleEntry));
    const TavrinMovieModule* module = entry ? entry() : nullptr;
    if (!module || module->version != kMovieModuleVersion) {
        error = found->string() + ": ";
        if (!module) {
            const char* reason = dlerror();
            error += "not a movie decoder module";
            if (reason) error += std::string(" (") + reason + ")";
        } else
            error += "movie decoder module version " + std::to_string(module->version) +
                     ", this program needs " + std::to_string(kMovieModuleVersion);
        // Only a rejected module is unloaded; an accepted one keeps its handle open so the table
        // and its functions stay valid.
        dlclose(handle);
        return nullptr;
    }
    return module;
}

const TavrinMovieModule* SharedMovieModule(std::string& error) {
    static std::string failure;
    // A function-local static is initialized once even under concurrent calls, and the lambda
    // fills failure before module is set, so later calls copy the same reason.
    static const TavrinMovieModule* const module = [] {
        const auto candidates = MovieModuleCandidates();
        return LoadMovieModule(candidates, failure);
    }();
    if (!module) error = failure;
    return module;
}

}  // namespace tavrin
