// The game's screens as layout files (assets/ui/*.json): a layout loader
// that knows the game's own interface components besides the toolkit's,
// and a helper that builds one screen or stops start-up naming what is
// wrong with the file.
#pragma once
#include <filesystem>
#include <string>

namespace tb {
class GameObject;
class UiLayoutLoader;
}  // namespace tb

// Adds BaseUI, UILoading, UISetting, NotiManager, SoundClick,
// ItemChangeLanguage, OnChangeFontTextmesh, CanvasReferenceScaler,
// PanelResize, RotateToCamera and BtnSetting with their fields, and the
// heads-up display's UIMain, HudGroup, UIMiniMap, BtnRain, BtnHarvest,
// UIRain and UIHarvest, and the small motions any node may carry
// (AnimButton, AnimNoti, AnimScaleLoop, AnimUIMove, IconScale). Screens of
// other subsystems add their own types on top (the program's
// RegisterFarmScreens).
void RegisterGameUiComponents(tb::UiLayoutLoader& loader);

// The file of a screen: <asset dir>/ui/<name>.json.
std::filesystem::path ScreenLayoutFile(const std::string& name);

// Builds a screen under `parent`; throws std::runtime_error with every
// error of the file (which fails the scene being built) when it is broken.
tb::GameObject& LoadScreen(const tb::UiLayoutLoader& loader, const std::string& name, tb::GameObject& parent);
