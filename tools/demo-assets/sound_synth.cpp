/*
 * Synthesizes every sound of the demo from code: looping music tracks, short effects, a looping
 * rain bed and voice clips, each written as a mono 16-bit WAV. Music flows Track → Compose (the
 * melody) → RenderTrack, which lays notes into a double buffer through AddNote and wraps their
 * tails into the loop region that begins at kMusicLoopStart. Effects fill a Render buffer with
 * Ping and NoiseBurst and end in Finish. Voices turn script text into morae with ToMorae and sing
 * them by additive formant synthesis, and FindVoiceLines scans the scripts for the voice names to
 * make. Every sound passes through ToPcm, and the seeded Lcg makes each run give the same samples.
 */
#include "sound_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "canvas.h"  // DecodeUtf8
#include "core/common/bytes.h"
#include "core/resources/file_io.h"

namespace demo {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// Equal temperament with note 69 at 440 Hz; each 12 steps doubles, so 81 gives 880 Hz and 57 gives
// 220 Hz.
double MidiFreq(double m) {
    return 440.0 * std::pow(2.0, (m - 69.0) / 12.0);
}

// Deterministic pseudo-random numbers for melodies and noise.
class Lcg {
  public:
    explicit Lcg(uint32_t seed) : s_(seed) {}
    // Next keeps only the top 24 bits of the 32-bit state, which is why Unit divides by 2^24 to
    // land in [0, 1).
    uint32_t Next() {
        s_ = s_ * 1664525u + 1013904223u;
        return s_ >> 8;
    }
    double Unit() { return static_cast<double>(Next()) / 16777216.0; }
    double Signed() { return Unit() * 2.0 - 1.0; }
    // n must be positive, since the modulo by 0 is undefined.
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

  private:
    uint32_t s_;
};

std::vector<int16_t> ToPcm(const std::vector<double>& mix, double peakTarget) {
    double peak = 1e-9;
    for (double v : mix) peak = std::max(peak, std::fabs(v));
    const double gain = peakTarget / peak;
    std::vector<int16_t> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) {
        const double v = std::clamp(mix[i] * gain, -1.0, 1.0);
        out[i] = static_cast<int16_t>(std::lround(v * 32767.0));
    }
    return out;
}

// Truncates, and negative durations count as 0: 0.01 s at 22050 Hz is 220 samples.
size_t Samples(double seconds, int rate) {
    return static_cast<size_t>(std::max(0.0, seconds) * rate);
}

// ---- music -----------------------------------------------------------------------------------

enum class Voice { Pad, Bass, Bell, Harp };

// Adds one note. Samples past the end of the buffer wrap into the loop region, so the last
// bar's tails sound again at the loop start and the loop has no seam.
void AddNote(std::vector<double>& buf, size_t loopStart, double start, double length, double freq,
             Voice voice, double velocity, int rate) {
    // Release is the linear fade after the note's length. The harp has no release step and instead
    // gets 1.2 s of extra tail for its exponential decay.
    const double release = voice == Voice::Pad ? 0.9 : voice == Voice::Bell ? 0.25 : 0.15;
    const size_t n = Samples(length + release + (voice == Voice::Harp ? 1.2 : 0.0), rate);
    const size_t s0 = Samples(start, rate);
    // The loop region is everything after the intro. If the intro fills the whole buffer, loopLen
    // is 0 and samples past the end are dropped.
    const size_t loopLen = buf.size() - loopStart;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        double env = 1.0;
        double v = 0.0;
        switch (voice) {
            case Voice::Pad: {
                // Pad: a 0.45 s attack, three slightly detuned copies of six harmonics falling off
                // as k^1.6. The detune-based phase offset keeps the copies from starting in step.
                env = std::min(1.0, t / 0.45);
                if (t > length) env *= std::max(0.0, 1.0 - (t - length) / release);
                for (double detune : {-0.003, 0.0, 0.0035}) {
                    const double f = freq * (1.0 + detune);
                    for (int k = 1; k <= 6; ++k) {
                        v += std::sin(kTwoPi * f * k * t + detune * 1000.0 * k) / std::pow(k, 1.6);
                    }
                }
                v *= 0.33;
                break;
            }
            case Voice::Bass: {
                // Bass: a 10 ms attack into an exponential decay, the fundamental plus a quieter
                // octave.
                env = std::min(1.0, t / 0.01) * std::exp(-t * 2.5);
                if (t > length) env *= std::max(0.0, 1.0 - (t - length) / release);
                v = std::sin(kTwoPi * freq * t) + 0.25 * std::sin(kTwoPi * 2 * freq * t);
                break;
            }
            case Voice::Bell: {
                env = std::min(1.0, t / 0.006) * std::exp(-t * 1.6);
                if (t > length) env *= std::max(0.0, 1.0 - (t - length) / release);
                // Bell: FM with the modulator at twice the pitch. The index falls from 2.55
                // towards 0.35, so the attack is bright and the tail mellow.
                const double index = 2.2 * std::exp(-t * 5.0) + 0.35;
                v = std::sin(kTwoPi * freq * t + index * std::sin(kTwoPi * 2.0 * freq * t));
                v += 0.2 * std::sin(kTwoPi * 3.0 * freq * t) * std::exp(-t * 6.0);
                break;
            }
            case Voice::Harp: {
                // Harp: a 4 ms attack; higher harmonics decay faster (k × 1.5 per second), so the
                // pluck dulls as it rings.
                env = std::min(1.0, t / 0.004) * std::exp(-t * 3.2);
                for (int k = 1; k <= 4; ++k)
                    v += std::sin(kTwoPi * freq * k * t) * std::exp(-t * k * 1.5) / k;
                break;
            }
        }
        // Wrap example: a buffer of 100000 samples with loopStart 20000 has loopLen 80000, so a
        // sample due at 100500 lands at 20500.
        size_t at = s0 + i;
        if (at >= buf.size()) {
            if (loopLen == 0) break;
            at = loopStart + (at - buf.size()) % loopLen;
        }
        buf[at] += v * env * velocity;
    }
}

// One piece of music. Each entry of chords is one 4-beat bar and must not be empty, since
// RenderTrack reads the first chord and every chord's root.
struct Track {
    const char* name;
    double bpm;
    std::vector<int> scale;                // semitones above the key note
    int key;                               // midi note of the key
    std::vector<std::vector<int>> chords;  // per bar, midi notes (root first)
    uint32_t seed;
    bool arpeggio;
};

// Melody: chord tones on the strong beats, steps of the scale between them, phrases of four
// bars in the form A A' B A.
struct Note {
    double beat, length;
    int midi;
};

// Works on a grid of 4-beat bars taken four at a time. Every pitch chosen stays between key + 12
// and key + 28, a 16-semitone range, because both helper lambdas refuse anything outside it.
std::vector<Note> Compose(const Track& tr) {
    Lcg rng(tr.seed);
    std::vector<int> pitches;  // the scale over two octaves from key + 12
    for (int oct = 0; oct < 3; ++oct) {
        for (int s : tr.scale) pitches.push_back(tr.key + 12 + 12 * oct + s);
    }
    // Picks the chord tone nearest prev. The distance is doubled and sometimes gets 1 added at
    // random, so equal distances above and below are settled by chance rather than always by
    // order. If no chord tone lies in range, prev is kept. Example: prev 67 over C {48, 52, 55}
    // scores 67 at 0 or 1 and 64 at 6 or 7, so it stays on 67.
    auto nearestChordTone = [&](int prev, const std::vector<int>& chord) {
        int best = prev, bestD = 1000;
        for (int p : pitches) {
            if (p < tr.key + 12 || p > tr.key + 28) continue;
            bool tone = false;
            for (int c : chord) tone = tone || (p - c) % 12 == 0;
            if (!tone) continue;
            const int d = std::abs(p - prev) * 2 + (rng.Below(3) == 0 ? 1 : 0);
            if (d < bestD) bestD = d, best = p;
        }
        return best;
    };
    // One scale step up or down from prev. It stays put if prev is not a scale pitch or the step
    // would leave the range.
    auto step = [&](int prev, int dir) {
        auto it = std::find(pitches.begin(), pitches.end(), prev);
        if (it == pitches.end()) return prev;
        const auto i = static_cast<int>(it - pitches.begin()) + dir;
        if (i < 0 || i >= static_cast<int>(pitches.size())) return prev;
        const int p = pitches[static_cast<size_t>(i)];
        return (p < tr.key + 12 || p > tr.key + 28) ? prev : p;
    };
    // Every rhythm adds up to exactly 4 beats, so notes never spill into the next bar.
    const std::vector<std::vector<double>> rhythms = {
        {1, 1, 1, 1}, {2, 1, 1}, {1.5, 0.5, 2}, {1, 1, 2}, {3, 1}, {0.5, 0.5, 1, 2}, {2, 2}};
    std::vector<Note> notes;
    std::vector<Note> phraseA;
    const int bars = static_cast<int>(tr.chords.size());
    int prev = tr.key + 19;
    // Phrase p covers bars 4p to 4p + 3. Phrases with p % 4 == 0 are stored as A, and phrases with
    // p % 4 == 3 replay A. With 16 bars this gives A, two new phrases, then A again.
    for (int phrase = 0; phrase * 4 < bars; ++phrase) {
        // The last phrase of four returns to the first one's three opening bars and then
        // cadences on its own chord.
        const bool repeatA = phrase % 4 == 3 && !phraseA.empty();
        std::vector<Note> current;
        if (repeatA) {
            for (Note n : phraseA) {
                // Beats below 12 are A's first three bars. A's note at beat 5 moves to beat 53 in
                // phrase 3.
                if (n.beat >= 12.0) continue;
                n.beat += 16.0 * phrase;
                current.push_back(n);
                prev = n.midi;
            }
        }
        for (int b = repeatA ? 3 : 0; b < 4 && phrase * 4 + b < bars; ++b) {
            const int bar = phrase * 4 + b;
            const auto& chord = tr.chords[static_cast<size_t>(bar)];
            std::vector<double> rhythm =
                rhythms[static_cast<size_t>(rng.Below(static_cast<int>(rhythms.size())))];
            // The phrase's last bar always has two notes, so it ends on a long cadence.
            if (b == 3)
                rhythm = rng.Below(2) ? std::vector<double>{1, 3} : std::vector<double>{2, 2};
            double beat = 0;
            for (size_t k = 0; k < rhythm.size(); ++k) {
                int pitch;
                // Exact comparison works because every rhythm value is a multiple of 0.5, which
                // doubles represent exactly. A note counts as strong only when it starts on beat 0
                // or 2 of its bar.
                const bool strong = std::fmod(beat, 2.0) == 0.0;
                // The phrase's final note lands on the pitch class of the bar's root.
                if (b == 3 && k + 1 == rhythm.size()) {
                    pitch = nearestChordTone(prev, {chord[0]});
                } else if (strong) {
                    pitch = nearestChordTone(prev, chord);
                } else {
                    pitch = step(prev, rng.Below(2) ? 1 : -1);
                }
                // Beats are absolute from the start of the body: bar 5 at beat 1.5 becomes 21.5.
                current.push_back({bar * 4.0 + beat, rhythm[k], pitch});
                prev = pitch;
                beat += rhythm[k];
            }
        }
        // A is stored relative to its own phrase start, so it can be shifted to any later phrase.
        if (phrase % 4 == 0) {
            phraseA.clear();
            for (Note n : current) {
                n.beat -= 16.0 * phrase;
                phraseA.push_back(n);
            }
        }
        notes.insert(notes.end(), current.begin(), current.end());
    }
    return notes;
}

// Intro length is kMusicLoopStart samples; the body is 4 beats per bar. M01 at 96 bpm has 0.625 s
// beats, so its 16 bars make 40 s after the intro.
Sound RenderTrack(const Track& tr) {
    const int rate = kMusicRate;
    const double beatSec = 60.0 / tr.bpm;
    const double intro = static_cast<double>(kMusicLoopStart) / rate;
    const double body = beatSec * 4.0 * static_cast<double>(tr.chords.size());
    std::vector<double> buf(Samples(intro + body, rate), 0.0);
    const size_t loopStart = static_cast<size_t>(kMusicLoopStart);
    // Intro: the first chord swells in and a harp runs up through it.
    const auto& first = tr.chords.front();
    // The intro pad stops 0.3 s before the body, but its 0.9 s release overlaps into the first
    // bar.
    for (int m : first)
        AddNote(buf, loopStart, 0.0, intro - 0.3, MidiFreq(m), Voice::Pad, 0.05, rate);
    for (int k = 0; k < 6; ++k) {
        // Runs through the chord's three tones one octave up, then two octaves up: for C, 60 64 67
        // 72 76 79.
        const int m = first[static_cast<size_t>(k % 3)] + 12 * (1 + k / 3);
        AddNote(buf, loopStart, 0.6 + k * 0.2, 0.3, MidiFreq(m), Voice::Harp, 0.08, rate);
    }
    for (size_t bar = 0; bar < tr.chords.size(); ++bar) {
        const double t = intro + static_cast<double>(bar) * 4.0 * beatSec;
        const auto& chord = tr.chords[bar];
        for (int m : chord)
            AddNote(buf, loopStart, t, 4.0 * beatSec, MidiFreq(m), Voice::Pad, 0.045, rate);
        // The root two octaves below the pad on beat 1, then the note five semitones below the
        // root on beat 3 (48 gives 43), each cut short at 1.8 beats.
        AddNote(buf, loopStart, t, 1.8 * beatSec, MidiFreq(chord[0] - 12), Voice::Bass, 0.22, rate);
        AddNote(buf, loopStart, t + 2.0 * beatSec, 1.8 * beatSec, MidiFreq(chord[0] - 5),
                Voice::Bass, 0.16, rate);
        if (tr.arpeggio) {
            for (int k = 0; k < 8; ++k) {
                // Eighth notes through chord indices 0 1 2 0 0 2 1 0, an octave above the pad.
                const int m = chord[static_cast<size_t>((k < 4 ? k : 7 - k) % 3)] + 12;
                AddNote(buf, loopStart, t + k * 0.5 * beatSec, 0.4 * beatSec, MidiFreq(m),
                        Voice::Harp, 0.05, rate);
            }
        }
    }
    for (const Note& n : Compose(tr)) {
        // Notes sound for 92% of their written length, so repeated pitches stay distinct.
        AddNote(buf, loopStart, intro + n.beat * beatSec, n.length * beatSec * 0.92,
                MidiFreq(n.midi), Voice::Bell, 0.16, rate);
    }
    // A gentle low-pass keeps the bell's upper partials soft.
    double lp = 0;
    // Two passes of a one-pole low-pass. lp carries over from the end of the first pass into the
    // start of the second.
    for (size_t pass = 0; pass < 2; ++pass) {
        for (double& v : buf) {
            lp += 0.55 * (v - lp);
            v = lp;
        }
    }
    // The loop start goes into the Sound so that WriteWav can record it in a sampler chunk.
    return {tr.name, rate, ToPcm(buf, 0.8), kMusicLoopStart};
}

// ---- effects ---------------------------------------------------------------------------------

struct Render {
    int rate = 22050;
    std::vector<double> buf;
    // The buffer length uses the literal 22050 rather than rate, so the two must change together.
    explicit Render(double seconds) : buf(Samples(seconds, 22050), 0.0) {}
    double T(size_t i) const { return static_cast<double>(i) / rate; }
};

// A short FM ping with the modulator at 3.5 × freq and a fast-fading index. It runs to the end of
// the buffer, so decay must bring it close to silence before Finish fades the tail.
void Ping(Render& r, double start, double freq, double decay, double amp, double fmIndex = 1.2) {
    const size_t s0 = Samples(start, r.rate);
    for (size_t i = s0; i < r.buf.size(); ++i) {
        const double t = r.T(i - s0);
        const double env = std::min(1.0, t / 0.004) * std::exp(-t * decay);
        const double idx = fmIndex * std::exp(-t * 6);
        r.buf[i] +=
            amp * env * std::sin(kTwoPi * freq * t + idx * std::sin(kTwoPi * freq * 3.5 * t));
    }
}

// Smoothed noise: smooth near 1 leaves it bright, small values dull it. The shape sin(πt)·(1−t)
// rises and falls inside the burst and is weighted towards its start. Samples past the buffer end
// are skipped.
void NoiseBurst(Render& r, double start, double length, double amp, double smooth, uint32_t seed) {
    Lcg rng(seed);
    double lp = 0;
    const size_t s0 = Samples(start, r.rate), n = Samples(length, r.rate);
    for (size_t i = 0; i < n && s0 + i < r.buf.size(); ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(n);
        lp += smooth * (rng.Signed() - lp);
        r.buf[s0 + i] += amp * lp * std::sin(3.14159265 * t) * (1 - t);
    }
}

// A loop start of -1 marks the effect as unlooped, so WriteWav adds no sampler chunk.
Sound Finish(const char* name, Render& r, double peak = 0.7) {
    // Fade the last 10 ms so no sound ends on a click.
    const size_t fade = std::min(r.buf.size(), Samples(0.01, r.rate));
    for (size_t i = 0; i < fade; ++i)
        r.buf[r.buf.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
    return {name, r.rate, ToPcm(r.buf, peak), -1};
}

Sound Click() {
    // A 20 ms noise tick under a high ping that dies within a few milliseconds.
    Render r(0.08);
    NoiseBurst(r, 0, 0.02, 0.6, 0.7, 5);
    Ping(r, 0, 2100, 60, 0.5, 0.5);
    return Finish("SE_CLICK", r, 0.6);
}

Sound Chime() {
    Render r(2.0);
    // Three falling-decay pings 0.12 s apart, each higher than the last.
    Ping(r, 0, MidiFreq(88), 2.2, 0.5);
    Ping(r, 0.12, MidiFreq(93), 2.0, 0.45);
    Ping(r, 0.24, MidiFreq(100), 1.8, 0.35);
    return Finish("SE_CHIME", r);
}

Sound Door() {
    Render r(1.3);
    Lcg rng(17);
    // Creak: a sawtooth whose pitch wanders about 140 Hz by up to 85 Hz, low-passed with a little
    // noise and pulsed by a 31 rad/s wobble. It fades to zero at 0.85 s.
    double phase = 0, lp = 0;
    for (size_t i = 0; i < Samples(0.85, r.rate); ++i) {
        const double t = r.T(i);
        const double f = 140 + 60 * std::sin(t * 7.0) + 25 * std::sin(t * 23.0);
        phase += f / r.rate;
        const double saw = 2.0 * (phase - std::floor(phase)) - 1.0;
        lp += 0.15 * (saw + 0.3 * rng.Signed() - lp);
        const double env = std::min(1.0, t / 0.05) * (0.6 + 0.4 * std::sin(t * 31.0)) *
                           std::max(0.0, 1.0 - t / 0.85);
        r.buf[i] += 0.35 * lp * env;
    }
    // The door meets its frame.
    const size_t s0 = Samples(0.9, r.rate);
    for (size_t i = s0; i < r.buf.size(); ++i) {
        const double t = r.T(i - s0);
        r.buf[i] += 0.9 * std::exp(-t * 14) * std::sin(kTwoPi * (70 - 20 * t) * t);
    }
    NoiseBurst(r, 0.9, 0.06, 0.5, 0.3, 18);
    return Finish("SE_DOOR", r, 0.8);
}

Sound Birds() {
    Render r(1.6);
    // Each chirp sweeps from f0 to f1 over 90 ms under a half-sine envelope. There is no bounds
    // check here, so every chirp must end inside the 1.6 s buffer.
    for (auto [start, f0, f1] : {std::tuple{0.0, 3200.0, 4200.0},
                                 {0.14, 3600.0, 4600.0},
                                 {0.5, 2800.0, 3900.0},
                                 {0.62, 3000.0, 4300.0},
                                 {1.05, 3400.0, 2600.0}}) {
        const size_t s0 = Samples(start, r.rate), n = Samples(0.09, r.rate);
        double phase = 0;
        for (size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / static_cast<double>(n);
            phase += (f0 + (f1 - f0) * t) / r.rate;
            r.buf[s0 + i] += 0.4 * std::sin(kTwoPi * phase) * std::sin(3.14159265 * t);
        }
    }
    return Finish("SE_BIRD", r, 0.5);
}

Sound Notes(const char* name, std::vector<int> midi, double gap, double decay, double amp) {
    // Pings spaced gap seconds apart, with 0.7 s left after the last one to ring out.
    Render r(gap * static_cast<double>(midi.size()) + 0.7);
    for (size_t k = 0; k < midi.size(); ++k)
        Ping(r, gap * static_cast<double>(k), MidiFreq(midi[k]), decay, amp);
    return Finish(name, r, 0.55);
}

// Noise through two one-pole filters whose coefficient swells from 0.05 to 0.30 and back, so the
// sound brightens and darkens as it rises and falls.
Sound Whoosh(const char* name) {
    Render r(0.45);
    Lcg rng(33);
    double lp = 0, lp2 = 0;
    for (size_t i = 0; i < r.buf.size(); ++i) {
        const double t = r.T(i) / 0.45;
        const double cut = 0.05 + 0.25 * std::sin(3.14159265 * t);
        lp += cut * (rng.Signed() - lp);
        lp2 += cut * (lp - lp2);
        r.buf[i] = lp2 * std::sin(3.14159265 * t);
    }
    return Finish(name, r, 0.45);
}

Sound Buzz() {
    Render r(0.3);
    for (size_t i = 0; i < r.buf.size(); ++i) {
        const double t = r.T(i);
        // Two tones 11 Hz apart beat against each other, giving a short rough buzz.
        r.buf[i] = 0.4 * std::exp(-t * 8) *
                   (std::sin(kTwoPi * 196 * t) + 0.5 * std::sin(kTwoPi * 207 * t));
    }
    return Finish("SSE10", r, 0.4);
}

Sound Rain() {
    // Four seconds of rain with its end cross-faded into its start: the engine loops the whole
    // buffer.
    const double seconds = 4.0, overlap = 0.5;
    Render r(seconds + overlap);
    Lcg rng(71);
    double lp = 0, hp = 0;
    // Low-passed noise minus a slower low-pass of it: band-limited rain hiss.
    for (size_t i = 0; i < r.buf.size(); ++i) {
        const double n = rng.Signed();
        lp += 0.35 * (n - lp);
        hp += 0.02 * (lp - hp);
        r.buf[i] = 0.35 * (lp - hp);
    }
    // 160 drops at random times and pitches across the whole rendered length, overlap included.
    for (int k = 0; k < 160; ++k) {
        const double start = rng.Unit() * (seconds + overlap - 0.05);
        Ping(r, start, 1800 + 2400 * rng.Unit(), 90, 0.05 + 0.08 * rng.Unit(), 0.3);
    }
    // Cross-fade: loop[0] becomes buf[n], the sample right after loop[n − 1]. When the engine
    // wraps from the last sample back to the first, the signal carries on unbroken, and the fade
    // then hands over to the original start over 0.5 s.
    const size_t n = Samples(seconds, r.rate), o = Samples(overlap, r.rate);
    std::vector<double> loop(r.buf.begin(), r.buf.begin() + static_cast<long>(n));
    for (size_t i = 0; i < o; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(o);
        loop[i] = loop[i] * t + r.buf[n + i] * (1 - t);
    }
    return {"SE_RAIN", r.rate, ToPcm(loop, 0.5), -1};
}

// ---- voices ----------------------------------------------------------------------------------

struct Mora {
    char consonant;  // 0 none, or k s t n h m y r w g z d b p, 'N' for the moraic nasal
    char vowel;      // a i u e o, 'N' nasal hum, 'Q' a short stop, ' ' a pause
    double length;   // in mora units
};

// Vowels of the kana, in the order of the hiragana block from U+3041.
constexpr char kHiraganaVowels[] =
    "aaiiuueeooaaiiuueeooaaiiuueeooaaiiQuueeoo"  // ぁ..ど
    "aiueo"                                      // な..の
    "aaaiiiuuueeeooo"                            // は..ぽ
    "aiueo"                                      // ま..も
    "aauuoo"                                     // ゃ..よ
    "aiueo"                                      // ら..ろ
    "aaieoNu";                                   // ゎ..ゔ
constexpr char kHiraganaConsonants[] =
    "\0\0\0\0\0\0\0\0\0\0kgkgkgkgkgszszszszsztdtdQtdtdtd"
    "nnnnn"
    "hbphbphbphbphbp"
    "mmmmm"
    "yyyyyy"
    "rrrrr"
    "wwwwwNv";
// sizeof counts the string's terminating NUL, hence +2 for the inclusive range 0x3041..0x3094 plus
// that NUL.
static_assert(sizeof(kHiraganaVowels) == 0x3094 - 0x3041 + 2);
static_assert(sizeof(kHiraganaConsonants) == 0x3094 - 0x3041 + 2);

// Characters outside the handled sets (Latin letters, digits, other punctuation) add nothing.
std::vector<Mora> ToMorae(std::string_view utf8) {
    std::vector<Mora> out;
    for (char32_t cp : DecodeUtf8(utf8)) {
        char32_t k = cp;
        // Katakana sit 0x60 above their hiragana, so ア (0x30A2) reads as あ (0x3042).
        if (k >= 0x30A1 && k <= 0x30F6) k -= 0x60;  // katakana to hiragana
        if (k >= 0x3041 && k <= 0x3094) {
            const size_t i = static_cast<size_t>(k - 0x3041);
            const char v = kHiraganaVowels[i];
            const char c = kHiraganaConsonants[i];
            // Small ya, yu, yo and the small vowels replace the vowel of the mora before them
            // instead of adding a mora. After a pause, or at the very start, they count as
            // ordinary morae.
            const bool small = k == 0x3083 || k == 0x3085 || k == 0x3087 || k == 0x3041 ||
                               k == 0x3043 || k == 0x3045 || k == 0x3047 || k == 0x3049;
            if (small && !out.empty() && out.back().vowel != ' ') {
                out.back().vowel = v;  // きゃ is one mora
                continue;
            }
            out.push_back({c == 'Q' ? '\0' : c, v, v == 'Q' ? 0.6 : 1.0});
        } else if (cp == 0x30FC && !out.empty()) {
            out.push_back({0, out.back().vowel, 1.0});  // ー lengthens the vowel
        } else if (cp >= 0x4E00 && cp <= 0x9FFF) {
            // A kanji reads as two morae; which ones is the code point's business.
            static constexpr char kVowels[] = "aiueo";
            static constexpr char kConsonants[] = "kstnhmrgyz";
            for (int j = 0; j < 2; ++j) {
                // A fixed hash of the code point and j, so a given kanji always gets the same two
                // morae.
                const uint32_t h =
                    static_cast<uint32_t>(cp) * 2654435761u + static_cast<uint32_t>(j) * 40503u;
                out.push_back({kConsonants[(h >> 7) % 10], kVowels[(h >> 13) % 5], 1.0});
            }
        } else if (cp == U'、' || cp == U'，') {
            out.push_back({0, ' ', 1.5});
        } else if (cp == U'。' || cp == U'！' || cp == U'？' || cp == U'…' || cp == U'―') {
            out.push_back({0, ' ', 2.5});
        }
    }
    while (!out.empty() && out.back().vowel == ' ') out.pop_back();
    return out;
}

struct Formants {
    double f1, f2, f3;
};

// The first three formant frequencies in Hz for each vowel and the nasal hum. Anything else gets a
// neutral middle vowel.
Formants VowelFormants(char v) {
    switch (v) {
        case 'a':
            return {800, 1250, 2600};
        case 'i':
            return {300, 2300, 3000};
        case 'u':
            return {350, 1350, 2400};
        case 'e':
            return {480, 1900, 2600};
        case 'o':
            return {480, 850, 2500};
        case 'N':
            return {260, 1100, 2400};
        default:
            return {500, 1500, 2500};
    }
}

struct Speaker {
    double pitch, rate, formantScale, breath;
};

// Case-insensitive prefix match on the voice name, so "aoi_003" gets the first speaker. pitch is
// in Hz; rate is seconds per mora.
Speaker SpeakerFor(const std::string& name) {
    std::string upper;
    for (char ch : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (upper.rfind("AOI", 0) == 0) return {235, 0.105, 1.17, 0.05};
    if (upper.rfind("MIN", 0) == 0) return {120, 0.10, 1.0, 0.04};
    if (upper.rfind("CHI", 0) == 0) return {195, 0.13, 1.1, 0.09};
    return {170, 0.11, 1.08, 0.05};
}

// A resonance peak of 1 at centre, falling to 0.5 one bandwidth away.
double Resonance(double f, double centre, double bandwidth) {
    const double d = (f - centre) / bandwidth;
    return 1.0 / (1.0 + d * d);
}

}  // namespace

// Lines longer than 44 morae are cut, and an empty line becomes a single "a". Length is 0.15 s
// plus the morae plus 0.15 s: 10 morae at rate 0.11 give a 1.4 s buffer.
Sound SynthVoice(const VoiceLine& line) {
    const Speaker sp = SpeakerFor(line.name);
    std::vector<Mora> morae = ToMorae(line.text);
    if (morae.size() > 44) morae.resize(44);
    if (morae.empty()) morae.push_back({0, 'a', 1.0});
    const bool question = line.text.find("？") != std::string::npos;
    const int rate = 22050;
    double total = 0.15;
    for (const Mora& m : morae) total += m.length * sp.rate;
    Render r(total + 0.15);
    uint32_t seed = 2166136261u;  // FNV-1a of the name: each clip has its own melody of speech
    for (char ch : line.name) seed = (seed ^ static_cast<uint8_t>(ch)) * 16777619u;
    Lcg rng(seed);
    // Accent: each word-ish run of morae gets a pitch bump somewhere.
    std::vector<double> accent(morae.size());
    for (size_t i = 0; i < morae.size(); ++i)
        accent[i] = (i % 4 == 1 || rng.Below(5) == 0) ? 1.08 : 1.0;
    double phase = 0, t0 = 0.05;
    Lcg noise(7);
    double nlp = 0;
    for (size_t mi = 0; mi < morae.size(); ++mi) {
        const Mora& m = morae[mi];
        const double len = m.length * sp.rate;
        const size_t s0 = Samples(t0, rate), n = Samples(len, rate);
        t0 += len;
        // Pauses and stops move the clock on but add no sound.
        if (m.vowel == ' ' || m.vowel == 'Q') continue;
        const Formants cur = VowelFormants(m.vowel);
        const Formants next = mi + 1 < morae.size() ? VowelFormants(morae[mi + 1].vowel) : cur;
        const double progress = static_cast<double>(mi) / static_cast<double>(morae.size());
        // Pitch drifts from 1.1 to 0.88 of the speaker's base over the line. A question raises its
        // last two morae by 25%.
        double f0 = sp.pitch * (1.1 - 0.22 * progress) * accent[mi];
        if (question && mi + 2 >= morae.size()) f0 *= 1.25;
        const bool nasal =
            m.consonant == 'n' || m.consonant == 'm' || m.consonant == 'N' || m.vowel == 'N';
        const bool fricative = m.consonant == 's' || m.consonant == 'z' || m.consonant == 'h';
        const bool stop = m.consonant == 'k' || m.consonant == 't' || m.consonant == 'p' ||
                          m.consonant == 'g' || m.consonant == 'd' || m.consonant == 'b';
        const double consonantLen = fricative ? 0.045 : stop ? 0.02 : nasal ? 0.035 : 0.0;
        for (size_t i = 0; i < n && s0 + i < r.buf.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            const double u = static_cast<double>(i) / static_cast<double>(n);
            // Formants glide into the next vowel over the mora's last third.
            const double g = std::max(0.0, (u - 0.66) / 0.34) * 0.5;
            Formants f{cur.f1 + (next.f1 - cur.f1) * g, cur.f2 + (next.f2 - cur.f2) * g,
                       cur.f3 + (next.f3 - cur.f3) * g};
            if (nasal && t < consonantLen) f = VowelFormants('N');
            // A 5.5 Hz vibrato of ±1.2%. phase is carried from mora to mora, so the waveform has
            // no jump at the boundaries.
            const double pitch = f0 * (1.0 + 0.012 * std::sin(kTwoPi * 5.5 * (t0 + t)));
            phase += pitch / rate;
            double voiced = 0;
            // Harmonics stop below 4800 Hz, well under the 11025 Hz Nyquist limit at 22050 Hz.
            for (int k = 1; k * pitch < 4800; ++k) {
                const double fk = k * pitch;
                const double amp = (Resonance(fk, f.f1 * sp.formantScale, 90) +
                                    0.6 * Resonance(fk, f.f2 * sp.formantScale, 120) +
                                    0.25 * Resonance(fk, f.f3 * sp.formantScale, 180)) /
                                   std::sqrt(static_cast<double>(k));
                voiced += amp * std::sin(kTwoPi * phase * k);
            }
            // A 12% fade-in, and a fade-out that never drops below 0.35 of full level, so morae
            // run into each other.
            double env = std::min(1.0, u / 0.12) * std::min(1.0, (1.0 - u) / 0.18 + 0.35);
            if (t < consonantLen && (fricative || stop)) env *= 0.15;
            if (nasal && t < consonantLen) env *= 0.5;
            // Noise is brighter for s and z. It feeds a constant breath and the consonant's hiss,
            // and a stop adds a 12 ms burst.
            nlp += (m.consonant == 's' || m.consonant == 'z' ? 0.9 : 0.4) * (noise.Signed() - nlp);
            double hiss = sp.breath * nlp;
            if (fricative && t < consonantLen)
                hiss += 0.5 * nlp * std::sin(3.14159265 * t / consonantLen);
            if (stop && t < 0.012) hiss += 0.6 * noise.Signed() * (1 - t / 0.012);
            r.buf[s0 + i] += 0.3 * voiced * env + 0.25 * hiss;
        }
    }
    // Finish is given an empty name and the voice name is set afterwards, because Finish only
    // takes a C string.
    Sound s = Finish("", r, 0.7);
    s.name = line.name;
    return s;
}

std::vector<VoiceLine> FindVoiceLines(const std::filesystem::path& scriptDir) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(scriptDir)) {
        if (entry.path().extension() == ".txt") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    auto lower = [](std::string s) {
        for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return s;
    };
    auto isText = [](const std::string& l) {
        // Lines starting with any of these characters are commands or labels, not text.
        return !l.empty() && std::string_view(";:{}!*@>\\=~+").find(l[0]) == std::string_view::npos;
    };
    // Tags and ruby carry no sound.
    auto spoken = [](const std::string& l) {
        // Everything inside [ ] or < > is dropped, nested ones included. A stray closing bracket
        // at depth 0 is dropped too.
        std::string out;
        int depth = 0;
        for (char ch : l) {
            if (ch == '[' || ch == '<')
                ++depth;
            else if ((ch == ']' || ch == '>') && depth > 0)
                --depth;
            else if (depth == 0)
                out += ch;
        }
        return out;
    };
    std::vector<VoiceLine> lines;
    // Names are compared case-insensitively, and only the first line found for each name is kept.
    std::map<std::string, bool> seen;
    for (const auto& file : files) {
        std::ifstream in(file);
        std::vector<std::string> text;
        for (std::string l; std::getline(in, l);) {
            // Strips the CR from files with CRLF line ends.
            if (!l.empty() && l.back() == '\r') l.pop_back();
            text.push_back(l);
        }
        for (size_t i = 0; i < text.size(); ++i) {
            const std::string& l = text[i];
            std::string name, words;
            const std::string low = lower(l);
            if (low.rfind("*voice ", 0) == 0 || low.rfind("@voice ", 0) == 0) {
                name = l.substr(7);
                for (size_t j = i + 1; j < text.size(); ++j) {
                    if (isText(text[j])) {
                        words = spoken(text[j]);
                        break;
                    }
                    if (!text[j].empty() && (text[j][0] == '\\' || text[j][0] == '=')) break;
                }
            } else if (const size_t at = low.find("[voice ");
                       at != std::string::npos && isText(l)) {
                name = l.substr(at + 7);
                words = spoken(l.substr(0, at));
            }
            while (!name.empty() && name.back() == ' ') name.pop_back();
            if (name.empty() || seen[lower(name)]) continue;
            seen[lower(name)] = true;
            lines.push_back({name, words});
        }
    }
    return lines;
}

namespace {

// Each track has 16 bars, so its melody is four phrases in the A A' B A form, and its own seed
// fixes that melody.
std::vector<Track> MusicTracks() {
    // Chords as midi notes, root first.
    const std::vector<int> C{48, 52, 55}, Am{45, 48, 52}, F{41, 45, 48}, G{43, 47, 50},
        Em{40, 43, 47}, Dm{38, 41, 45}, E{40, 44, 47}, Bb{46, 50, 53}, CE{40, 43, 48};
    const std::vector<int> major{0, 2, 4, 5, 7, 9, 11}, minor{0, 2, 3, 5, 7, 8, 10},
        pentatonic{0, 2, 4, 7, 9};
    std::vector<Track> tracks = {
        {"M01",
         96,
         pentatonic,
         60,
         {C, Am, F, G, C, Am, F, G, F, G, Em, Am, F, G, C, C},
         101,
         true},
        {"M02",
         72,
         minor,
         57,
         {Am, F, C, G, Am, Dm, E, Am, F, G, Em, Am, Dm, E, Am, Am},
         202,
         true},
        {"M03", 80, major, 53, {F, CE, Dm, Bb, F, C, Bb, C, Dm, Bb, F, C, Bb, C, F, F}, 303, false},
    };
    return tracks;
}

}  // namespace

std::vector<Sound> SynthMusic() {
    std::vector<Sound> out;
    for (const Track& t : MusicTracks()) out.push_back(RenderTrack(t));
    return out;
}

// An unknown name gives a default Sound.
Sound SynthMusicTrack(std::string_view name) {
    for (const Track& t : MusicTracks()) {
        if (t.name == name) return RenderTrack(t);
    }
    return {};
}

std::vector<Sound> SynthEffects() {
    std::vector<Sound> out{Click(), Chime(), Door(), Birds()};
    out.push_back(Notes("SSE01", {81, 88}, 0.07, 7, 0.5));            // a choice is picked
    out.push_back(Notes("SSE02", {72, 76, 79, 84}, 0.045, 6, 0.35));  // choices appear
    out.push_back(Notes("SSE03", {84}, 0.05, 20, 0.4));               // a light tick
    out.push_back(Notes("SSE04", {79, 72}, 0.08, 8, 0.45));           // cancel
    out.push_back(Notes("SSE05", {72, 76, 79}, 0.07, 6, 0.45));       // save
    out.push_back(Notes("SSE06", {79, 76, 72}, 0.07, 6, 0.45));       // load
    out.push_back(Notes("SSE07", {74}, 0.05, 5, 0.45));               // settings
    out.push_back(Notes("SSE08", {91}, 0.03, 30, 0.25));              // pointer over
    out.push_back(Whoosh("SSE09"));                                   // backlog
    out.push_back(Buzz());                                            // refusal
    out.push_back(Notes("SSE11", {86, 86}, 0.06, 25, 0.35));          // organise
    return out;
}

std::vector<Sound> SynthLoops() {
    return {Rain()};
}

// Writes a canonical PCM WAV: the RIFF header, a 16-byte fmt chunk and the data. A looped sound
// also gets a sampler chunk.
bool WriteWav(const Sound& sound, const std::filesystem::path& file) {
    using tavrin::AppendLe16;
    using tavrin::AppendLe32;
    tavrin::Bytes out;
    const uint32_t dataBytes = static_cast<uint32_t>(sound.samples.size() * 2);
    const bool loop = sound.loopStart >= 0;
    const uint32_t smplBytes = loop ? 8 + 36 + 24 : 0;
    auto tag = [&out](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("RIFF");
    // The RIFF size counts "WAVE" (4), the fmt chunk with its header (24), the data header (8),
    // the samples and the optional smpl chunk.
    AppendLe32(out, 4 + 24 + 8 + dataBytes + smplBytes);
    tag("WAVE");
    tag("fmt ");
    AppendLe32(out, 16);
    AppendLe16(out, 1);  // PCM
    AppendLe16(out, 1);  // mono
    AppendLe32(out, static_cast<uint32_t>(sound.rate));
    // Byte rate and block align for 16-bit mono: 2 bytes per sample.
    AppendLe32(out, static_cast<uint32_t>(sound.rate) * 2);
    AppendLe16(out, 2);
    AppendLe16(out, 16);
    tag("data");
    AppendLe32(out, dataBytes);
    for (int16_t s : sound.samples) AppendLe16(out, static_cast<uint16_t>(s));
    if (loop) {
        // The sampler chunk: the usual place for loop points in a WAV file.
        tag("smpl");
        AppendLe32(out, 36 + 24);
        AppendLe32(out, 0);
        AppendLe32(out, 0);
        // Sample period in nanoseconds, then MIDI unity note 60.
        AppendLe32(out, static_cast<uint32_t>(1000000000 / sound.rate));
        AppendLe32(out, 60);
        // Pitch fraction, SMPTE format and SMPTE offset, all 0.
        for (int k = 0; k < 3; ++k) AppendLe32(out, 0);
        // One loop and no extra sampler data, then the loop's cue id and type 0 (forward).
        AppendLe32(out, 1);
        AppendLe32(out, 0);
        AppendLe32(out, 0);
        AppendLe32(out, 0);
        AppendLe32(out, static_cast<uint32_t>(sound.loopStart));
        // The loop end is inclusive, so it is the last sample's index.
        AppendLe32(out, static_cast<uint32_t>(sound.samples.size() - 1));
        AppendLe32(out, 0);
        // The loop's fraction, then a play count of 0, which means loop forever.
        AppendLe32(out, 0);
    }
    return tavrin::WriteFileAtomic(file, out);
}

}  // namespace demo
