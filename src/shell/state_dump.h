#pragma once

#include <filesystem>

#include <nlohmann/json.hpp>

namespace tavrin {

struct TForm1;

// The engine's state as one JSON object (texts converted to UTF-8). Tools and tests read these
// keys, so existing keys are never renamed.
nlohmann::ordered_json BuildStateDump(const TForm1& e);
bool WriteStateDump(const TForm1& e, const std::filesystem::path& file);
bool WriteStateDump(const nlohmann::ordered_json& dump, const std::filesystem::path& file);

}  // namespace tavrin
