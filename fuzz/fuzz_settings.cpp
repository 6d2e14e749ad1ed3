// The settings file: parsed, read as the engine reads it, and written back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/settings.h"
#include "shell/settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tavrin::SettingsStore store;
    store.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    tavrin::ReadSettingsMirror(store, 800);
    tavrin::ReadInstallationValues(store, "/games");
    tavrin::SettingsStore again;
    again.Parse(store.Serialise());
    return 0;
}
