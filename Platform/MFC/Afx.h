#pragma once
// The whole of the program's MFC subset: include this one header.
#include "Platform/MFC/AfxDefs.h"
#include "Platform/MFC/String.h"
#include "Platform/MFC/Object.h"
#include "Platform/MFC/Exception.h"
#include "Platform/MFC/Geometry.h"
#include "Platform/MFC/DC.h"
#include "Platform/MFC/Sync.h"
#include "Platform/MFC/CmdTarget.h"
#include "Platform/MFC/WinThread.h"
#include "Platform/MFC/WinApp.h"
#include "Platform/MFC/Wnd.h"
#include "Platform/MFC/FrameWnd.h"
