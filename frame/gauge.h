// Gauge records: the declaration forms every gauge of both modules is written in.
//
// These are this project's own declarations of the records a panel system reads
// from a gauge module: the gauge header, the five element kinds, calibration
// points, mouse rectangle lists, module variables and the host function table.
// Modules declare them as static data; the host fills the run-time fields.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define GAUGE_EXPORT extern "C" __declspec(dllexport)
#else
#define GAUGE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

struct GAUGEHDR;
struct ELEMENT_HEADER;

// Service identifiers sent to gauge callbacks.
enum : int32_t {
    PANEL_SERVICE_PRE_QUERY = 0,
    PANEL_SERVICE_POST_QUERY = 1,
    PANEL_SERVICE_PRE_INSTALL = 2,
    PANEL_SERVICE_POST_INSTALL = 3,
    PANEL_SERVICE_PRE_INITIALIZE = 4,
    PANEL_SERVICE_POST_INITIALIZE = 5,
    PANEL_SERVICE_PRE_UPDATE = 6,
    PANEL_SERVICE_POST_UPDATE = 7,
    PANEL_SERVICE_PRE_GENERATE = 8,
    PANEL_SERVICE_POST_GENERATE = 9,
    PANEL_SERVICE_PRE_DRAW = 10,
    PANEL_SERVICE_POST_DRAW = 11,
    PANEL_SERVICE_PRE_KILL = 12,
    PANEL_SERVICE_POST_KILL = 13,
};

// Element kinds.
enum : int32_t {
    ELEMENT_TYPE_STATIC_IMAGE = 0,
    ELEMENT_TYPE_NEEDLE = 1,
    ELEMENT_TYPE_STRING = 2,
    ELEMENT_TYPE_ICON = 4,
    ELEMENT_TYPE_MOVING_IMAGE = 5,
};

// Image flag bits.
enum : uint32_t {
    IMAGE_USE_TRANSPARENCY = 0x1,
    IMAGE_USE_ERASE = 0x2,
    IMAGE_USE_BRIGHT = 0x4,
    IMAGE_HOST_0x80 = 0x80,     // passed to the host as declared
    IMAGE_HOST_0x4000 = 0x4000, // passed to the host as declared
    IMAGE_HIDDEN = 0x40000000,
};

// Mouse flags.
enum : uint32_t {
    MOUSE_LEFTSINGLE = 0x20000000,
    MOUSE_RIGHTSINGLE = 0x80000000,
    MOUSE_REPEAT = 0x00200000,
};

// Mouse cursors.
enum : int32_t {
    CURSOR_NONE = -1,
    CURSOR_UPARROW = 1,
    CURSOR_DOWNARROW = 2,
    CURSOR_HAND = 5,
};

// Mouse rectangle entry types.
enum : int32_t {
    MOUSE_RECT_EOL = 0,
    MOUSE_RECT_PARENT = 1,
    MOUSE_RECT_CHILD = 2,
    MOUSE_RECT_END_PARENT = 3,
};

struct PIXPOINT {
    int32_t x;
    int32_t y;
};

struct PIXBOX {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// A simulation token read through the host: `lookup_var` fills var_value.
struct MODULE_VAR {
    int32_t id;        // token number; 0 = none
    double var_value;  // 64-bit value, 0 until first refreshed
};

// A calibration point: the dial pixel the needle aims at for a value.
struct NONLINEARITY {
    PIXPOINT pt;
    double value;
    double degrees;  // 0 everywhere in this cockpit
};

// Fields common to every element kind.
struct ELEMENT_HEADER {
    int32_t element_type;
    int32_t resource_id;          // first bitmap; -1 for a string
    PIXPOINT position;            // needle: pivot on the dial; otherwise top-left on the parent
    uint32_t image_flags;
    const void* failure;          // none in this cockpit
    uint32_t special_flags;       // 0 in this cockpit
    ELEMENT_HEADER** next_element;  // child list, null-terminated, or null
    GAUGEHDR* gauge_header;       // filled by the host at install
};

struct ELEMENT_STATIC_IMAGE {
    ELEMENT_HEADER header;
};

struct ELEMENT_NEEDLE;
using NEEDLE_UPDATE_CALLBACK = double (*)(ELEMENT_NEEDLE*);

struct ELEMENT_NEEDLE {
    ELEMENT_HEADER header;
    PIXPOINT needle_pivot;        // pivot within the needle bitmap
    MODULE_VAR source_var;        // refreshed by the host before update_cb
    NEEDLE_UPDATE_CALLBACK update_cb;
    const NONLINEARITY* nonlinearity;
    int32_t nonlinearity_count;   // 0 = no table: the value is an angle in degrees
    double max_degrees_per_tick;  // 0 = no limit
    double value;                 // run time: what update_cb returned last
};

enum : size_t { STRING_BUFFER_SIZE = 64 };

struct ELEMENT_STRING;
using STRING_UPDATE_CALLBACK = double (*)(ELEMENT_STRING*);

struct ELEMENT_STRING {
    ELEMENT_HEADER header;
    MODULE_VAR source_var;
    STRING_UPDATE_CALLBACK update_cb;
    int32_t size_x;               // 30 in this cockpit
    int32_t size_y;               // 10 in this cockpit
    uint32_t fg_color;
    uint32_t bg_color;
    uint32_t hilite_color;
    const char* font_face;
    int32_t font_fields[4];       // further font and layout fields, passed as declared
    char string[STRING_BUFFER_SIZE];  // run time: text written by update_cb
};

struct ELEMENT_ICON;
using ICON_UPDATE_CALLBACK = double (*)(ELEMENT_ICON*);

struct ELEMENT_ICON {
    ELEMENT_HEADER header;
    MODULE_VAR source_var;
    ICON_UPDATE_CALLBACK update_cb;
    int32_t picture_count;        // states: consecutive bitmaps from resource_id
    int32_t switch_type;
    double value;                 // run time: state index returned last
};

struct ELEMENT_MOVING_IMAGE;
using MOVING_UPDATE_CALLBACK = double (*)(ELEMENT_MOVING_IMAGE*);

struct MOVING_AXIS {
    MODULE_VAR source_var;
    double min;                   // value that shows the strip's top cell
    double max;                   // value that shows the strip's bottom cell
    MOVING_UPDATE_CALLBACK update_cb;
};

struct ELEMENT_MOVING_IMAGE {
    ELEMENT_HEADER header;
    MOVING_AXIS x;
    MOVING_AXIS y;
    double value_x;               // run time
    double value_y;               // run time
};

using MOUSE_FUNCTION = int32_t (*)(PIXPOINT* point, uint32_t mouse_flags);

struct MOUSERECT {
    int32_t rect_type;
    PIXBOX box;
    int32_t cursor;
    int32_t help_id;
    uint32_t mouse_flags;
    uint32_t event_id;
    MOUSE_FUNCTION mouse_function;
};

using GAUGE_CALLBACK = void (*)(GAUGEHDR* gauge, int32_t service_id, uint32_t extra_data);
using QUERY_ROUTINE = void (*)();
using INSTALL_ROUTINE = void (*)(uint32_t);
using INITIALIZE_ROUTINE = void (*)();
using UPDATE_ROUTINE = void (*)();
using GENERATE_ROUTINE = void (*)(uint32_t);
using DRAW_ROUTINE = void (*)();
using KILL_ROUTINE = void (*)();

enum : int32_t { GAUGE_HEADER_VERSION = 800 };

struct GAUGEHDR {
    int32_t gauge_header_version;
    const char* gauge_name;
    ELEMENT_HEADER** elements_list;  // one entry: the root element
    QUERY_ROUTINE query_routine;
    INSTALL_ROUTINE install_routine;
    INITIALIZE_ROUTINE initialize_routine;
    UPDATE_ROUTINE update_routine;
    GENERATE_ROUTINE generate_routine;
    DRAW_ROUTINE draw_routine;
    KILL_ROUTINE kill_routine;
    const void* reserved;
    uint32_t size_x_mm;
    uint32_t size_y_mm;
    MOUSERECT* mouse_rect;
    GAUGE_CALLBACK gauge_callback;
    uint32_t user_data;
    const char* parameters;          // run time, host's
    void* host_data;                 // run time, host's
};

// Host operations, reached through ImportTable.
struct PANELS {
    void (*lookup_var)(MODULE_VAR* var);
    int32_t (*trigger_key_event)(uint32_t event_id, uint32_t value);
    int32_t (*register_named_variable)(const char* name);
    int32_t (*check_named_variable)(const char* name);
    double (*get_named_variable_value)(int32_t id);
    void (*set_named_variable_value)(int32_t id, double value);
    void (*element_list_query)(ELEMENT_HEADER* root);
    void (*element_list_install)(ELEMENT_HEADER* root, uint32_t value);
    void (*element_list_initialize)(ELEMENT_HEADER* root);
    void (*element_list_update)(ELEMENT_HEADER* root);
    void (*element_list_generate)(ELEMENT_HEADER* root, uint32_t value);
    void (*element_list_plot)(ELEMENT_HEADER* root);
    void (*element_list_kill)(ELEMENT_HEADER* root);
};

enum : int32_t { IMPORT_PANELS_ID = 0x0000000F };

struct IMPORTTABLE_ENTRY {
    int32_t id;
    PANELS* table;
};

struct IMPORTTABLE {
    IMPORTTABLE_ENTRY panels;  // id 0x0F; the host writes `table`
    IMPORTTABLE_ENTRY end;     // id 0, null
};

enum : int32_t { GAUGE_MODULE_ID = 0x13, GAUGE_LINKAGE_VERSION = 0x0900 };

// The fields of Linkage before its gauge list.
struct LINKAGE_HEAD {
    int32_t module_id;
    void (*module_init)();
    void (*module_deinit)();
    uint32_t flags;
    uint32_t module_status;
    int32_t module_version;
};

// Linkage with a gauge list of N headers and its null end.
template <size_t N>
struct GAUGESLINKAGE {
    LINKAGE_HEAD head;
    GAUGEHDR* gauge_header_ptr[N + 1];
};

// Where the gauge list starts in any Linkage record.
inline constexpr size_t LINKAGE_GAUGE_LIST_OFFSET = offsetof(GAUGESLINKAGE<1>, gauge_header_ptr);
static_assert(offsetof(GAUGESLINKAGE<16>, gauge_header_ptr) == LINKAGE_GAUGE_LIST_OFFSET);
