// The program's one application object; the framework's WinMain runs it.
#include "Client/App/BenchmarkApp.h"

AFX_USE_PROGRAM_ENTRY();

CBenchmarkApp g_BenchmarkApp;
