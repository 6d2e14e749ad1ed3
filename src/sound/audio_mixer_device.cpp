/*
 * Each AudioDevice operation becomes a call on the software mixer made through Locked. Locked runs
 * the call under the device's mutex and answers a fixed fallback while the device is not ready.
 * Before each call it lets the backend's Catch hook bring the mixer up to its clock. The output
 * side (MixOutput, AdvanceOutput, SetOutputRate) takes the lock directly and skips the ready
 * check, so a backend can drive it from its own thread before or after readiness. Pausing is a
 * flag under the same lock: output turns to silence and no frames advance.
 */
#include "sound/audio_mixer_device.h"

#include <algorithm>

namespace tavrin {

bool MixerAudioDevice::CreateBuffer(int id, const PcmFormat& format, std::span<const int16_t> pcm) {
    return Locked(false, [&](Mixer& m) { return m.Create(id, format, pcm); });
}

void MixerAudioDevice::ReleaseBuffer(int id) {
    Locked([&](Mixer& m) { m.Release(id); });
}

bool MixerAudioDevice::HasBuffer(int id) {
    return Locked(false, [&](Mixer& m) { return m.Has(id); });
}

void MixerAudioDevice::Play(int id, bool looping) {
    Locked([&](Mixer& m) { m.Play(id, looping); });
}

void MixerAudioDevice::Stop(int id) {
    Locked([&](Mixer& m) { m.Stop(id); });
}

bool MixerAudioDevice::IsPlaying(int id) {
    return Locked(false, [&](Mixer& m) { return m.Playing(id); });
}

uint32_t MixerAudioDevice::PlayPosition(int id) {
    return Locked(uint32_t{0}, [&](Mixer& m) { return m.Position(id); });
}

void MixerAudioDevice::SetPlayPosition(int id, uint32_t bytes) {
    Locked([&](Mixer& m) { m.SetPosition(id, bytes); });
}

void MixerAudioDevice::SetVolume(int id, int32_t hundredthsDb) {
    Locked([&](Mixer& m) { m.SetVolume(id, hundredthsDb); });
}

int32_t MixerAudioDevice::PrimaryVolume() {
    // A device that is not ready reports kVolumeMax, the loudest setting, as its primary volume.
    return Locked(kVolumeMax, [&](Mixer& m) { return m.PrimaryVolume(); });
}

void MixerAudioDevice::SetPrimaryVolume(int32_t hundredthsDb) {
    Locked([&](Mixer& m) { m.SetPrimaryVolume(hundredthsDb); });
}

bool MixerAudioDevice::WriteRegion(int id, uint32_t byteOffset, std::span<const int16_t> samples) {
    return Locked(false, [&](Mixer& m) { return m.Write(id, byteOffset, samples); });
}

int32_t MixerAudioDevice::BufferVolume(int id) {
    return Locked(kVolumeSilence, [&](Mixer& m) { return m.Volume(id); });
}

void MixerAudioDevice::SetPaused(bool paused) {
    // Set through Locked, so a pause request made while the device is not ready is dropped, and
    // Catch first sees the previous paused state.
    Locked([&](Mixer&) { paused_ = paused; });
}

bool MixerAudioDevice::Paused() {
    // Unlike the operations, this takes the lock itself and skips the ready check, so it answers
    // even before the device is ready.
    std::lock_guard lock(mutex_);
    return paused_;
}

void MixerAudioDevice::MixOutput(std::span<int16_t> out) {
    std::lock_guard lock(mutex_);
    if (paused_) {
        std::fill(out.begin(), out.end(), int16_t{0});
        return;
    }
    mixer_.Mix(out);
}

void MixerAudioDevice::AdvanceOutput(uint64_t frames) {
    std::lock_guard lock(mutex_);
    // While paused the buffers' positions stay where they are, matching the silence MixOutput
    // writes meanwhile.
    if (!paused_) mixer_.Advance(frames);
}

void MixerAudioDevice::SetOutputRate(uint32_t rate) {
    std::lock_guard lock(mutex_);
    // A fresh mixer at the new rate replaces the old one, so buffers created earlier do not
    // survive this call.
    mixer_ = Mixer(rate);
}

}  // namespace tavrin
