// Stands in for <imgui/imgui.h> in game and program code, which does not use Dear ImGui: it belongs to
// src/platform/ui and src/platform/sdk. Use the UI widgets (platform/ui/widgets.hpp).
#error "<imgui/imgui.h> is Dear ImGui, private to src/platform/ui and src/platform/sdk: game code uses the UI widgets (platform/ui/widgets.hpp)"
