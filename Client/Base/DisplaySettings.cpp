/*
 * Turns what Direct3D 9 reports about the graphics hardware into the mode lists that can be
 * offered. EnumerateDeviceCombos builds one record per usable adapter, device type, mode and
 * format; BuildModeList splits these into windowed and full-screen entries, and
 * RebuildDisplayModeList filters them by colour depth into the application's list.
 * FindFullScreenMode then looks up a position in such a list. CDisplaySettings supplies the
 * minimum size, the depth flag and the device and sorting rules. List order carries through every
 * step, because IsNewModeEntry lets the first of several equal entries win.
 */
#include "Client/Base/DisplaySettings.h"

#include "Platform/MFC/Afx.h"

#include <algorithm>
#include <cstdio>

namespace {

const uint32_t kModeFormats[] = {22, 21, 23, 24, 25, 32, 33};
// The order is the preference: FindDepthStencilFormat takes the first entry that the device
// accepts.
const uint32_t kDepthFormats[] = {71, 75, 79, 77, 80, 73};

} // namespace

CDisplaySettings::CDisplaySettings()
    : m_WorkArea{0, 0, 0, 0}, m_nDepthFlag(1), m_nReserved0(0), m_nWindowed(0), m_nMinWidth(800),
      m_nMinHeight(600), m_nReserved1(1), m_nWidth(1024), m_nHeight(768), m_nReserved2(0), m_nBackBufferFormat(22)
{
    // If the call fails, the rectangle stays empty, no size fits into it, and BuildModeList yields
    // no windowed entries.
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &m_WorkArea, 0);
}

uint32_t CDisplaySettings::ConfirmDevice(const D3DCAPS9& caps, uint32_t behavior, uint32_t /*format*/,
                                         const D3DADAPTER_IDENTIFIER9& /*adapter*/) const
{
    // The version macro packs the major number above the minor, so a plain comparison works: 2.0
    // passes the test for 1.1. A device below either limit is accepted only with software or mixed
    // vertex processing.
    if (caps.VertexShaderVersion >= D3DVS_VERSION(1, 1) && caps.MaxVertexBlendMatrices >= 4)
        return 3;
    if (behavior & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING))
        return 3;
    return 0;
}

// Serves as the sort predicate, so an override must stay a strict ordering: answering true for two
// equal modes would break std::stable_sort. The refresh rate takes no part.
bool CDisplaySettings::CompareModes(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) const
{
    if (a.Width != b.Width)
        return a.Width > b.Width;
    if (a.Height != b.Height)
        return a.Height > b.Height;
    return static_cast<uint32_t>(a.Format) < static_cast<uint32_t>(b.Format);
}

int CDisplaySettings::GetDepthStencilFormats(const uint32_t** formats) const
{
    *formats = kDepthFormats;
    // Must match the length of kDepthFormats. The pointer handed out refers to that static table,
    // so the caller must not free it.
    return 6;
}

// Leaves format untouched when it returns false, so the caller's starting value survives.
bool FindDepthStencilFormat(uint32_t adapter, IDirect3D9* d3d, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                            uint32_t& format)
{
    for (uint32_t f : kDepthFormats) {
        // Two conditions must hold: the format exists as a depth surface in this adapter mode, and
        // it can be paired with a render target of the adapter's own format.
        if (SUCCEEDED(d3d->CheckDeviceFormat(adapter, type, adapterFormat, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                             static_cast<D3DFORMAT>(f))) &&
            SUCCEEDED(d3d->CheckDepthStencilMatch(adapter, type, adapterFormat, adapterFormat, static_cast<D3DFORMAT>(f)))) {
            format = f;
            return true;
        }
    }
    return false;
}

int EnumerateDeviceCombos(std::vector<S_DEVICE_COMBO>& out, IDirect3D9* d3d, const CDisplaySettings& settings)
{
    if (!d3d)
        return 0;
    out.clear();
    const UINT adapters = d3d->GetAdapterCount();
    for (UINT adapter = 0; adapter < adapters; ++adapter) {
        D3DADAPTER_IDENTIFIER9 id;
        D3DDISPLAYMODE desktop;
        // An adapter that can't describe itself or its desktop is skipped without ending the
        // enumeration.
        if (FAILED(d3d->GetAdapterIdentifier(adapter, 0, &id)) || FAILED(d3d->GetAdapterDisplayMode(adapter, &desktop)))
            continue;
        std::vector<D3DDISPLAYMODE> modes;
        // The desktop format must stay at index 0, because the windowed test below recognises it
        // by that position. It is examined even if no listed mode uses it.
        std::vector<uint32_t> formats{static_cast<uint32_t>(desktop.Format)};
        for (uint32_t f : kModeFormats) {
            const UINT count = d3d->GetAdapterModeCount(adapter, static_cast<D3DFORMAT>(f));
            for (UINT i = 0; i < count; ++i) {
                D3DDISPLAYMODE m;
                if (FAILED(d3d->EnumAdapterModes(adapter, static_cast<D3DFORMAT>(f), i, &m)))
                    continue;
                if (m.Width < static_cast<UINT>(settings.m_nMinWidth) || m.Height < static_cast<UINT>(settings.m_nMinHeight))
                    continue;
                // Modes that differ only in refresh rate count as one: 1024 x 768 at 60 Hz and at
                // 75 Hz in the same format leave a single mode.
                const bool seen = std::any_of(modes.begin(), modes.end(), [&](const D3DDISPLAYMODE& o) {
                    return o.Width == m.Width && o.Height == m.Height && o.Format == m.Format;
                });
                if (seen)
                    continue;
                m.RefreshRate = 0;
                modes.push_back(m);
                // A format joins the list only through an accepted mode and only once, so a mode
                // later matches exactly one index.
                if (std::find(formats.begin(), formats.end(), static_cast<uint32_t>(m.Format)) == formats.end())
                    formats.push_back(static_cast<uint32_t>(m.Format));
            }
        }
        std::stable_sort(modes.begin(), modes.end(),
                         [&](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) { return settings.CompareModes(a, b); });

        // Hardware comes before reference, so when both offer the same mode, the later duplicate
        // check keeps the hardware one.
        for (D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_REF}) {
            D3DCAPS9 caps;
            if (FAILED(d3d->GetDeviceCaps(adapter, type, &caps)))
                continue;
            // A null reference device renders nothing, so it contributes no combinations.
            if (caps.PrimitiveMiscCaps & D3DPMISCCAPS_NULLREFERENCE)
                continue;
            // Three arrays parallel to formats. A result of 0 marks a format as unusable and keeps
            // it out of the combinations below.
            std::vector<uint32_t> result(formats.size(), 0), behavior(formats.size(), 0), depth(formats.size(), 0);
            for (size_t i = 0; i < formats.size(); ++i) {
                const D3DFORMAT f = static_cast<D3DFORMAT>(formats[i]);
                if (FAILED(d3d->CheckDeviceType(adapter, type, f, f, FALSE)))
                    continue;
                uint32_t r = 0, b = 0;
                // Each attempt overwrites both the flags and the mask. The r == 0 tests around the
                // calls stop at the first accepted flags, which are then the ones recorded in b.
                auto attempt = [&](uint32_t flags) {
                    b = flags;
                    r = settings.ConfirmDevice(caps, flags, formats[i], id);
                };
                if (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) {
                    if (caps.DevCaps & D3DDEVCAPS_PUREDEVICE)
                        attempt(0x54);
                    if (r == 0)
                        attempt(0x44);
                    if (r == 0)
                        attempt(0x84);
                }
                // The last resort, and the only attempt for a device without hardware transform
                // and lighting.
                if (r == 0)
                    attempt(0x24);
                uint32_t d = 0;
                // When a depth buffer is wanted but none matches, the whole format is dropped.
                // With the depth flag off, d stays 0 and the format is kept.
                if (r != 0 && settings.m_nDepthFlag && !FindDepthStencilFormat(adapter, d3d, type, f, d))
                    r = 0;
                // Only the desktop format can be shown in a window.
                if (!(i == 0 && SUCCEEDED(d3d->CheckDeviceType(adapter, type, f, f, TRUE))))
                    r &= ~1u;
                // With a mask of 3, the desktop format keeps 3 if the windowed check succeeds,
                // while any other format becomes 3 & ~1 = 2, full screen only.
                result[i] = r;
                behavior[i] = b;
                depth[i] = d;
            }
            // Modes form the outer loop so that the combinations keep the sorted order within one
            // adapter and device type.
            for (const D3DDISPLAYMODE& m : modes) {
                for (size_t i = 0; i < formats.size(); ++i) {
                    if (formats[i] != static_cast<uint32_t>(m.Format) || result[i] == 0)
                        continue;
                    S_DEVICE_COMBO c;
                    c.nAdapter = adapter;
                    c.nDeviceType = static_cast<uint32_t>(type);
                    c.caps = caps;
                    c.nBehavior = behavior[i];
                    c.nWindowedUsable = result[i] & 1;
                    c.nFullScreenUsable = result[i] & 2;
                    c.nWidth = m.Width;
                    c.nHeight = m.Height;
                    c.nFormat = formats[i];
                    c.nDepthFormat = depth[i];
                    c.nOne = 1;
                    out.push_back(c);
                }
            }
        }
    }
    return static_cast<int>(out.size());
}

int GetFormatBitsPerPixel(uint32_t format)
{
    switch (format) {
    case D3DFMT_R8G8B8:
        return 24;
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_A2B10G10R10: case D3DFMT_G16R16:
    case D3DFMT_X8L8V8U8: case D3DFMT_Q8W8V8U8: case D3DFMT_V16U16: case D3DFMT_A2W10V10U10:
    case D3DFMT_D32: case D3DFMT_D24S8: case D3DFMT_D24X8: case D3DFMT_D24X4S4: case D3DFMT_INDEX32:
        return 32;
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2: case D3DFMT_X4R4G4B4: case D3DFMT_A8P8: case D3DFMT_A8L8: case D3DFMT_V8U8:
    case D3DFMT_L6V5U5: case D3DFMT_D16_LOCKABLE: case D3DFMT_D15S1: case D3DFMT_D16: case D3DFMT_INDEX16:
    case D3DFMT_YUY2: case D3DFMT_UYVY:
        return 16;
    case D3DFMT_R3G3B2: case D3DFMT_A8: case D3DFMT_P8: case D3DFMT_L8: case D3DFMT_A4L4:
    // Block-compressed formats count bits per texel: a 4 x 4 block of 16 bytes gives 128 / 16 = 8,
    // and the 8-byte block of DXT1 gives 4.
    case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5:
        return 8;
    case D3DFMT_DXT1:
        return 4;
    default:
        // Unlisted formats share the value 0, so two of them compare as equal depth in
        // RebuildDisplayModeList.
        return 0;
    }
}

// Adapter, device type and behaviour are not compared, so the same size and format on a second
// adapter counts as already present.
bool IsNewModeEntry(const CDisplayModeList& list, const S_DISPLAY_MODE_ENTRY& entry)
{
    for (const S_DISPLAY_MODE_ENTRY& e : list) {
        if (e.nWindowed == entry.nWindowed && e.combo.nWidth == entry.combo.nWidth &&
            e.combo.nHeight == entry.combo.nHeight && e.combo.nFormat == entry.combo.nFormat)
            return false;
    }
    return true;
}

std::string FormatModeLabel(const S_DISPLAY_MODE_ENTRY& entry)
{
    char text[32];
    // Padding to four places aligns the labels: 800 by 600 gives " 800 x  600". Two ints of at
    // most 11 characters plus the separator need 25, so the buffer suffices.
    std::snprintf(text, sizeof(text), "%4d x %4d", static_cast<int>(entry.combo.nWidth),
                  static_cast<int>(entry.combo.nHeight));
    return text;
}

int CDisplaySettings::BuildModeList(CDisplayModeList& list, IDirect3D9* d3d) const
{
    // Cleared before the enumeration, so without a Direct3D object the result is an empty list,
    // not the old one.
    list.clear();
    std::vector<S_DEVICE_COMBO> combos;
    EnumerateDeviceCombos(combos, d3d, *this);
    const long workWidth = m_WorkArea.right - m_WorkArea.left;
    const long workHeight = m_WorkArea.bottom - m_WorkArea.top;
    for (const S_DEVICE_COMBO& c : combos) {
        if (c.nWidth < static_cast<uint32_t>(m_nMinWidth) || c.nHeight < static_cast<uint32_t>(m_nMinHeight))
            continue;
        S_DISPLAY_MODE_ENTRY e;
        e.nWindowed = c.nWindowedUsable;
        e.nOne = 1;
        e.combo = c;
        // The comparison is strict: a 1920-wide mode does not fit a 1920-wide work area and can
        // only become a full-screen entry.
        const bool fitsWindow = static_cast<long>(c.nWidth) < workWidth && static_cast<long>(c.nHeight) < workHeight;
        // A combination that can't be windowed is already a full-screen entry here and needs no
        // fit test.
        if ((e.nWindowed == 0 || fitsWindow) && IsNewModeEntry(list, e))
            list.push_back(e);
        // The desktop format can yield two entries. With a 1920 x 1040 work area, 1024 x 768 is
        // added first as windowed and then, with the flag flipped, as full screen.
        if (e.nWindowed && c.nFullScreenUsable) {
            e.nWindowed = 0;
            if (IsNewModeEntry(list, e))
                list.push_back(e);
        }
    }
    return static_cast<int>(list.size());
}

std::wstring CDisplaySettings::FormatDeviceRequirement(int left, int top) const
{
    wchar_t text[256];
    // The field order is the stored format. For a window at (0, 0) the constructor's values give
    // "0,0,1,0,0,800,600,1,1024,768,0,22".
    _snwprintf(text, 255, L"%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", left, top, m_nDepthFlag, m_nReserved0, m_nWindowed,
               m_nMinWidth, m_nMinHeight, m_nReserved1, m_nWidth, m_nHeight, m_nReserved2, m_nBackBufferFormat);
    // _snwprintf writes no terminator when the text fills the count, so the last element is set by
    // hand.
    text[255] = 0;
    return text;
}

void CDisplaySettings::SaveDeviceRequirement(CWinApp& app, const wchar_t* section, int left, int top) const
{
    app.WriteProfileString(section, L"DeviceRequirement", FormatDeviceRequirement(left, top).c_str());
}

int RebuildDisplayModeList(CDisplayModeList& appList, IDirect3D9* d3d, const CDisplaySettings& enumSettings,
                           const CDisplaySettings& current)
{
    if (!d3d)
        return static_cast<int>(appList.size());
    appList.clear();
    CDisplayModeList temp;
    enumSettings.BuildModeList(temp, d3d);
    const int bpp = GetFormatBitsPerPixel(static_cast<uint32_t>(current.m_nBackBufferFormat));
    for (const S_DISPLAY_MODE_ENTRY& e : temp) {
        // Only full-screen entries must match the current colour depth; windowed ones pass
        // regardless.
        if (GetFormatBitsPerPixel(e.combo.nFormat) != bpp && !e.nWindowed)
            continue;
        // Inserting at the head reverses the order: widths 1920, 1280, 1024 from one adapter and
        // device type end up as 1024, 1280, 1920.
        if (IsNewModeEntry(appList, e))
            appList.push_front(e);
    }
    return static_cast<int>(appList.size());
}

int FindFullScreenMode(const CDisplayModeList& list, uint32_t maxEntries, int width, int height)
{
    uint32_t index = 0;
    for (const S_DISPLAY_MODE_ENTRY& e : list) {
        // The limit and the returned index count windowed entries too, so the index is a position
        // in the whole list.
        if (index >= maxEntries)
            break;
        if (e.combo.nWidth == static_cast<uint32_t>(width) && e.combo.nHeight == static_cast<uint32_t>(height) &&
            e.nWindowed == 0)
            return static_cast<int>(index);
        ++index;
    }
    return -1;
}
