#include "Client/App/LoadingFrame.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/UI/Draw/UIRenderer.h"

namespace {

constexpr uint32_t kClearAll = 63;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr float kTextX = 10.0f;
constexpr float kTextY = 10.0f;
constexpr float kTextSize = 14.0f;
constexpr int kPlainText = 1;   // no outline

const wchar_t* const kTexts[3] = {L"Now Loading.", L"Now Loading..", L"Now Loading..."};

} // namespace

void DrawLoadingFrame(qel2::CDX9GraphicsDevice& device, int dotIndex)
{
    const int dots = dotIndex >= 0 && dotIndex < 3 ? dotIndex : 0;
    // A scene that cannot begin (a lost device, or a frame already being drawn) is not presented.
    if (!device.BeginScene(kClearAll, kBlack, 1.0f, 0))
        return;
    if (g_UIRenderer.Begin()) {
        g_UIRenderer.DrawText(kTexts[dots], CColor32(255, 255, 255, 255), kTextX, kTextY, kTextSize, kPlainText);
        g_UIRenderer.End();
    }
    device.EndScene();
    device.Present();
}
