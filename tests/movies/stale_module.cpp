// A movie decoder module of another version, which the loader must refuse before it calls
// anything in the table.
#include "platform/movie/movie_module_abi.h"

namespace {
constexpr TavrinMovieModule kStale = {
    tavrin::kMovieModuleVersion + 1, nullptr, nullptr, nullptr, nullptr, nullptr};
}

extern "C" __attribute__((visibility("default"))) const TavrinMovieModule* tavrin_movie_module() {
    return &kStale;
}
