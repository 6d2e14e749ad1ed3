#pragma once

// The boundary between the program and its movie decoder module (tavrin-movie.so). FFmpeg's
// libraries are most of the program's shared objects, so they live in a module that is loaded
// the first time a movie is opened: start-up and a game without movies do not pay for them.
//
// Only plain C types cross here: the module shares no code and no class layout with the
// program, and writes into buffers the caller owns. Any change to this file raises
// kMovieModuleVersion, which the loader compares before it calls anything else.

#include <cstddef>
#include <cstdint>

namespace tavrin {
inline constexpr uint32_t kMovieModuleVersion = 1;
// The one symbol the module exports: a function returning its table.
inline constexpr char kMovieModuleEntry[] = "tavrin_movie_module";
}  // namespace tavrin

extern "C" {

// One open movie, owned by the module.
struct TavrinMovie;

// Every pointer is non-null once the version matches.
struct TavrinMovieModule {
    // First, so that a module of any version can be asked.
    uint32_t version;
    // Opens a movie and decodes its whole sound track as 16-bit stereo at audioRate, cut after
    // audioMaxSeconds. Null, with the reason in error (always NUL-terminated, errorSize bytes at
    // most), when the file cannot be opened or no frame of its video can be decoded.
    TavrinMovie* (*open)(const char* path, uint32_t audioRate, uint32_t audioMaxSeconds,
                         char* error, size_t errorSize);
    void (*close)(TavrinMovie* movie);
    // Decodes on to the frame shown `ms` after the start and scales it, aspect kept, into the
    // middle of a width x height 24-bit picture (blue, green, red; rows `stride` bytes apart),
    // black around it. 1 when a new frame became due (the picture was written), else 0.
    int (*show_frame_at)(TavrinMovie* movie, uint32_t ms, uint8_t* pixels, int width, int height,
                         size_t stride);
    // 1 once every frame has been decoded and the last one's time has passed.
    int (*ended_at)(const TavrinMovie* movie, uint32_t ms);
    // The sound track, interleaved stereo; *count values (0 when there is none). Valid until
    // close.
    const int16_t* (*audio)(const TavrinMovie* movie, size_t* count);
};

using TavrinMovieModuleEntry = const TavrinMovieModule* (*)();

}  // extern "C"
