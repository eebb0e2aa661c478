#pragma once
// Draws what the local ad and consent services put on screen: test banners
// and the full-screen test ad or consent dialog with its buttons.

namespace bt {
class SceneRenderer;
class LocalServices;
void addServiceOverlay(SceneRenderer& view, LocalServices& services);
}  // namespace bt
