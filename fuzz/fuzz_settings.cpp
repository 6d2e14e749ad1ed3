// The settings file: parsed, read as the engine reads it, written back with a few values
// changed, and parsed again: the changed values must read back, whatever the file held.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/settings/settings.h"
#include "core/settings/settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tavrin::SettingsStore store;
    store.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    tavrin::ReadSettingsMirror(store, 800);
    tavrin::ReadInstallationValues(store, "/games");
    store.WriteInteger(tavrin::kSettingsSection, "Clear", 12345);
    store.WriteInteger("other", "Clear", -7);
    store.WriteText(tavrin::kSettingsSection, "PlayerName", "\x8d\xb2\x93\xa1");
    tavrin::SettingsStore again;
    again.Parse(store.Serialise());
    if (again.ReadInteger(tavrin::kSettingsSection, "clear", 0) != 12345 ||
        again.ReadInteger("OTHER", "CLEAR", 0) != -7 ||
        again.ReadText(tavrin::kSettingsSection, "playername", "") != "\x8d\xb2\x93\xa1")
        __builtin_trap();
    return 0;
}
