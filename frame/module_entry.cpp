// Module entry points: ImportTable and the DLL entry point.
#include "frame/host_api.h"

IMPORTTABLE ImportTable = {{IMPORT_PANELS_ID, nullptr}, {0, nullptr}};
#if defined(__ELF__)
extern "C" GAUGE_MODULE_OWN __attribute__((alias("ImportTable"))) IMPORTTABLE module_import_table;
#endif

void GAUGE_CALL module_init() {}
void GAUGE_CALL module_deinit() {}

#if defined(_WIN32)
#include <windows.h>
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif
