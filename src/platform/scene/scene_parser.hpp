#pragma once
// Internal to src/platform/scene: reading scene, template and settings files into checked plans.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/scene_plan.hpp"

namespace rl::scene_detail {

// Regular files of at most kMaxContentFileBytes (json_limits.hpp). `why` says what kept an existing
// file out (not a regular file, too large, unreadable); it is empty when the file does not exist.
[[nodiscard]] bool readFile(const std::string& path, std::string& out);
[[nodiscard]] bool readFile(const std::string& path, std::string& out, std::string& why);
[[nodiscard]] std::string templatePath(const std::string& name);
void clearTemplateFiles();

// A scene file's text, or a template file's when `templateName` is given (it starts the cycle
// check). Null with the one-line message when refused.
std::shared_ptr<const ScenePlan> parseDocument(std::string_view text, const std::string& label,
                                               std::string& error, const std::string* templateName);

// A settings file's text: its registered type and checked field values (`scratch` holds what the
// check needs). False with the message when refused.
bool parseSettings(std::string_view text, const std::string& label, const TypeInfo*& type,
                   std::vector<FieldSet>& sets, ScenePlan& scratch, std::string& error);

} // namespace rl::scene_detail
