// Gauge records: the panel system's 32-bit binary interface, as the gauge
// modules and the host both declare their data with it.
//
// The panel system reads these records from a module at fixed byte offsets
// and calls every routine named in them with the __stdcall convention (the
// callee pops its arguments). So on 32-bit Windows every record is packed to
// 4 bytes and every routine type carries GAUGE_CALL; the offsets are checked
// at the end of this file. Built natively (64-bit, one calling convention)
// the same declarations take their natural sizes, and the host reads them
// through the same names.
//
// Fields marked "host" are the panel system's run-time state: a module leaves
// them zero and the host fills them. Every field has a default, so a
// declaration names only the fields it sets.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define GAUGE_CALL __stdcall
#define GAUGE_RECORDS_PACKED 1
#else
#define GAUGE_CALL
#define GAUGE_RECORDS_PACKED 0
#endif

#if defined(_WIN32)
#define GAUGE_EXPORT extern "C" __declspec(dllexport)
#else
#define GAUGE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// A module's own data that one of its files defines and others declare:
// in an ELF module, data declared without it is reached through the global
// offset table, one load more on every use.
#if defined(__ELF__)
#define GAUGE_MODULE_OWN __attribute__((visibility("hidden")))
#else
#define GAUGE_MODULE_OWN
#endif

#if GAUGE_RECORDS_PACKED
#pragma pack(push, 4)
#endif

struct GAUGEHDR;
struct ELEMENT_HEADER;
struct MOUSERECT;

// Service identifiers sent to gauge callbacks, with what the extra value holds.
enum : int32_t {
    PANEL_SERVICE_PRE_QUERY = 0,
    PANEL_SERVICE_POST_QUERY = 1,
    PANEL_SERVICE_PRE_INSTALL = 2,   // extra: the resource handle
    PANEL_SERVICE_POST_INSTALL = 3,  // extra: the resource handle
    PANEL_SERVICE_PRE_INITIALIZE = 4,
    PANEL_SERVICE_POST_INITIALIZE = 5,
    PANEL_SERVICE_PRE_UPDATE = 6,
    PANEL_SERVICE_POST_UPDATE = 7,
    PANEL_SERVICE_PRE_GENERATE = 8,   // extra: the phase
    PANEL_SERVICE_POST_GENERATE = 9,  // extra: the phase
    PANEL_SERVICE_PRE_DRAW = 10,
    PANEL_SERVICE_POST_DRAW = 11,
    PANEL_SERVICE_PRE_KILL = 12,
    PANEL_SERVICE_POST_KILL = 13,
};

// Element kinds (3, the slider, and 6, the sprite, are not used here).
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
    IMAGE_BILINEAR_COLOR = 0x80,
    IMAGE_USE_LUMINOUS = 0x4000,
    IMAGE_HIDDEN = 0x40000000,  // set and cleared at run time: not drawn while set
};

// Mouse flags.
enum : uint32_t {
    MOUSE_LEFTSINGLE = 0x20000000,
    MOUSE_RIGHTSINGLE = 0x80000000,
    MOUSE_REPEAT = 0x00200000,  // repeat while held
};

// Mouse cursors.
enum : int32_t {
    CURSOR_NONE = -1,
    CURSOR_NORMAL = 0,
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

// Storage types of a token's raw value (those the host reports).
enum : int32_t { VAR_TYPE_NONE = 0, VAR_TYPE_FLOAT64 = 33 };

struct PIXPOINT {
    int32_t x = 0;
    int32_t y = 0;
};

struct PIXBOX {
    int32_t x = 0;
    int32_t y = 0;
    int32_t size_x = 0;  // a width
    int32_t size_y = 0;  // a height
};

// A token's value as the host hands it over. Numbers are in `n`; a reader
// tests a boolean token as n != 0, which holds whichever member the host wrote.
union MODULE_VAR_VALUE {
    double n = 0;
    int32_t b;
    int32_t e;
    int32_t f;
    void* p;
    uint32_t d;  // binary-coded decimal
    uint32_t o;  // binary-coded octal
};

// A simulation token read through the host: `lookup_var` refreshes var_value.
struct MODULE_VAR {
    int32_t id = 0;                    // token number; 0 = none (the only field a module sets)
    void* var_ptr = nullptr;           // host: its raw storage
    int32_t var_type = VAR_TYPE_NONE;  // host: type of the raw storage
    MODULE_VAR_VALUE var_value{};      // host: the current value
    MODULE_VAR_VALUE var_old{};        // host: the value on the pass before
};

// A calibration point: the dial pixel the needle aims at for a value. The
// host may fill `degrees`, so tables are writable data.
struct NONLINEARITY {
    PIXPOINT pt{};
    double value = 0;
    double degrees = 0;
};

// Failure list entry; lists end with a {0, 0} entry. No element here has one.
struct FAILURE_RECORD {
    int32_t key = 0;
    int32_t action = 0;
    void* reserved = nullptr;
};

// Images are the host's; modules only hold zeroed storage for them.
struct IMAGE;
struct IMAGE_SET {
    IMAGE* final = nullptr;
    IMAGE* source = nullptr;
    IMAGE* reserved1 = nullptr;
    IMAGE* reserved2 = nullptr;
};

// Fields common to every element kind, the first member of each.
struct ELEMENT_HEADER {
    int32_t element_type = ELEMENT_TYPE_STATIC_IMAGE;
    int32_t resource_id = 0;           // first bitmap; -1 for a string
    PIXPOINT position{};               // needle: pivot on the dial; otherwise top-left on the parent
    PIXPOINT previous_position{};      // host
    PIXPOINT ofs{};                    // needle: the pivot within the needle bitmap
    GAUGEHDR* gauge_header = nullptr;  // the gauge the element belongs to (set by the module; the host checks it)
    ELEMENT_HEADER* previous_element = nullptr;  // host: the parent
    ELEMENT_HEADER** next_element = nullptr;     // child list, null-terminated, or null
    FAILURE_RECORD* failure_systems = nullptr;
    uint32_t image_flags = 0;
    uint32_t aircraft_special_instrumentation = 0;
    uint32_t reserved = 0;
};

struct ELEMENT_STATIC_IMAGE {
    ELEMENT_HEADER header{};
    IMAGE_SET image_data{};  // host, to the end
    IMAGE* save_buffer = nullptr;
    void* hdc = nullptr;
    void* hbmp = nullptr;
    void* reserved1 = nullptr;
    IMAGE* reserved2 = nullptr;
};

// Routines the host calls. Value functions return double, mouse functions a
// 4-byte BOOL.
struct ELEMENT_NEEDLE;
struct ELEMENT_STRING;
struct ELEMENT_ICON;
struct ELEMENT_MOVING_IMAGE;
using NEEDLE_UPDATE_CALLBACK = double(GAUGE_CALL*)(ELEMENT_NEEDLE*);
using STRING_UPDATE_CALLBACK = double(GAUGE_CALL*)(ELEMENT_STRING*);
using ICON_UPDATE_CALLBACK = double(GAUGE_CALL*)(ELEMENT_ICON*);
using MOVING_IMAGE_UPDATE_CALLBACK = double(GAUGE_CALL*)(ELEMENT_MOVING_IMAGE*);
using MODULE_VAR_CALLBACK = double(GAUGE_CALL*)(MODULE_VAR*);
using NUMBER_FUNCTION = double(GAUGE_CALL*)(double);

struct ELEMENT_NEEDLE {
    ELEMENT_HEADER header{};
    MODULE_VAR source_var{};  // refreshed by the host before update_cb
    MODULE_VAR_CALLBACK source_var_cb = nullptr;
    NUMBER_FUNCTION display_value_fn = nullptr;
    NUMBER_FUNCTION angle_fn = nullptr;
    NUMBER_FUNCTION lag_fn = nullptr;
    PIXPOINT reference{};  // host
    NONLINEARITY* nonlinearity_table = nullptr;
    uint32_t nonlinearity_table_size = 0;  // entries; 0 = no table: the value is an angle in degrees
    int32_t max_degrees_per_tick = 0;      // 0 = no limit
    double readout_goal = 0;               // host, to update_cb: what update_cb returned last
    double theta_goal = 0;
    double theta = 0;
    PIXPOINT reference_old{};
    PIXPOINT o0{};
    PIXPOINT o1{};
    PIXPOINT o2{};
    PIXPOINT o3{};
    IMAGE_SET needle_data{};
    IMAGE* texture_data = nullptr;
    uint32_t texture_handle = 0;
    IMAGE* save_buffer = nullptr;
    PIXPOINT save_position{};
    NEEDLE_UPDATE_CALLBACK update_cb = nullptr;
    PIXPOINT save_size{};  // host
};

// Highlighted run of a string's text.
struct SEQ_REC {
    int32_t seq_id = 0;
    int32_t sel_str = 0;
    int32_t sel_end = 0;
};

struct ELEMENT_STRING {
    ELEMENT_HEADER header{};
    MODULE_VAR source_var[3]{};  // refreshed by the host before update_cb
    double save_var[3]{};        // host
    MODULE_VAR_CALLBACK source_var_cb[3]{};
    NUMBER_FUNCTION source_fn = nullptr;
    // The text buffer, the host's: max_string_length characters and a
    // terminator. A value function writes at most max_string_length bytes,
    // terminator included, and nothing while it is null.
    char* string = nullptr;
    char* string_old = nullptr;    // host
    PIXPOINT img_size{};           // the text box
    IMAGE* string_data = nullptr;  // host, to hbrush's pair
    IMAGE* save_buffer = nullptr;
    uint32_t fg_color = 0;  // 0x00BBGGRR
    uint32_t bg_color = 0;
    uint32_t hilite_color = 0;
    void* hdc = nullptr;
    void* hfont = nullptr;
    void* reserved1 = nullptr;
    void* hbmp = nullptr;
    void* reserved2 = nullptr;
    void* hbrush = nullptr;
    void* reserved3 = nullptr;
    char font_name[32] = {};
    int32_t font_weight = 0;
    uint8_t font_charset = 0;
    uint32_t draw_text_flags = 0;    // DT_* flags
    uint16_t max_string_length = 0;  // characters
    uint16_t char_width = 0;         // host
    int16_t sel_str = 0;             // host
    int16_t sel_end = 0;             // host
    SEQ_REC* seq = nullptr;
    int32_t save_global_seq = 0;  // host
    int32_t char_height = 0;
    STRING_UPDATE_CALLBACK update_cb = nullptr;
    int32_t use_user_color = 0;
    uint32_t user_color = 0;
};

struct ELEMENT_ICON {
    ELEMENT_HEADER header{};
    MODULE_VAR source_var{};  // refreshed by the host before update_cb
    MODULE_VAR_CALLBACK source_var_cb = nullptr;
    int32_t switch_type = 0;
    int32_t switch_count = 0;  // host
    double scale = 0;
    int32_t offset = 0;
    int32_t num_icons = 0;  // states: consecutive bitmaps from resource_id
    int32_t cur_icon = 0;   // host, to save_buffer
    int32_t dst_icon = 0;
    IMAGE_SET* picon_data = nullptr;
    IMAGE* save_buffer = nullptr;
    ICON_UPDATE_CALLBACK update_cb = nullptr;  // returns the state index
    int32_t reserved1 = 0;
};

struct ELEMENT_MOVING_IMAGE {
    ELEMENT_HEADER header{};
    MODULE_VAR source_var_x{};  // refreshed by the host before update_x_cb
    MODULE_VAR_CALLBACK source_var_x_cb = nullptr;
    double min_x = 0;  // value that shows the strip's left cell
    double max_x = 0;  // value that shows the strip's right cell
    NUMBER_FUNCTION lag_x = nullptr;
    MODULE_VAR source_var_y{};  // refreshed by the host before update_y_cb
    MODULE_VAR_CALLBACK source_var_y_cb = nullptr;
    double min_y = 0;  // value that shows the strip's top cell
    double max_y = 0;  // value that shows the strip's bottom cell
    NUMBER_FUNCTION lag_y = nullptr;
    double scale_x = 0;  // host, to save_buffer
    double scale_y = 0;
    double offset_x = 0;
    double offset_y = 0;
    PIXPOINT save_position{};
    IMAGE_SET image_data{};
    IMAGE_SET local_mask_data{};
    IMAGE* mask_data = nullptr;
    IMAGE* save_buffer = nullptr;
    MOVING_IMAGE_UPDATE_CALLBACK update_x_cb = nullptr;
    MOVING_IMAGE_UPDATE_CALLBACK update_y_cb = nullptr;
    double previous_x = 0;  // host
    double previous_y = 0;  // host
};

// A mouse function's first argument points at this record; its first member
// is the clicked point, so a function may take it as a plain point.
struct MOUSECALLBACK {
    PIXPOINT relative_point{};      // the click, in the gauge's pixels
    GAUGEHDR* user_data = nullptr;  // the gauge clicked
    MOUSERECT* mouse = nullptr;     // the area clicked
    PIXPOINT screen_point{};
    void* reserved = nullptr;
};

using MOUSE_FUNCTION = int32_t(GAUGE_CALL*)(PIXPOINT* point, uint32_t mouse_flags);

struct MOUSERECT {
    int32_t rect_type = MOUSE_RECT_EOL;
    PIXBOX relative_box{};
    int32_t cursor = CURSOR_NONE;
    int32_t help_id = 0;
    uint32_t mouse_flags = 0;
    uint32_t event_id = 0;  // key event fired when there is no function
    MOUSE_FUNCTION mouse_function = nullptr;
    void* api_data = nullptr;  // host
};

using GAUGE_CALLBACK = void(GAUGE_CALL*)(GAUGEHDR* gauge, int32_t service_id, uint32_t extra_data);
using QUERY_ROUTINE = void(GAUGE_CALL*)();
using INSTALL_ROUTINE = void(GAUGE_CALL*)(void* resource_handle);
using INITIALIZE_ROUTINE = void(GAUGE_CALL*)();
using UPDATE_ROUTINE = void(GAUGE_CALL*)();
using GENERATE_ROUTINE = void(GAUGE_CALL*)(uint32_t phase);
using DRAW_ROUTINE = void(GAUGE_CALL*)();
using KILL_ROUTINE = void(GAUGE_CALL*)();

enum : uint32_t { GAUGE_HEADER_VERSION = 800 };

// The gauge header, declared through the version-900 fields; a version-800
// header leaves them zero.
struct GAUGEHDR {
    uint32_t gauge_header_version = GAUGE_HEADER_VERSION;
    const char* gauge_name = nullptr;
    ELEMENT_HEADER** elements_list = nullptr;  // one entry: the root element
    QUERY_ROUTINE query_routine = nullptr;
    INSTALL_ROUTINE install_routine = nullptr;
    INITIALIZE_ROUTINE initialize_routine = nullptr;
    UPDATE_ROUTINE update_routine = nullptr;
    GENERATE_ROUTINE generate_routine = nullptr;
    DRAW_ROUTINE draw_routine = nullptr;
    KILL_ROUTINE kill_routine = nullptr;
    void* reserved1 = nullptr;
    uint32_t size_x_mm = 0;
    uint32_t size_y_mm = 0;
    float x_adjust = 0;
    float y_adjust = 0;
    void* reserved2 = nullptr;
    void* reserved3 = nullptr;
    PIXPOINT position{};  // host
    void* reserved4 = nullptr;
    MOUSERECT* mouse_rect = nullptr;
    GAUGE_CALLBACK gauge_callback = nullptr;
    uint32_t user_data = 0;
    const char* parameters = nullptr;  // host: the gauge's parameter text
    const char* usage = nullptr;
    int32_t reserved5 = 0;
    void* reserved6 = nullptr;
    PIXPOINT size{};  // host
    double user_area[10] = {};
    uint32_t flags = 0;
    void* reserved7 = nullptr;
};

// The host's function table, reached through ImportTable. It starts with the
// six linkage fields; then come the operations, one slot each, in the
// panel system's order. Slots this system does not call are declared as
// reserved routines: nothing in the modules may call them.
using HOST_RESERVED = void(GAUGE_CALL*)();

struct PANELS {
    int32_t module_id = 0;
    void(GAUGE_CALL* module_init)() = nullptr;
    void(GAUGE_CALL* module_deinit)() = nullptr;
    uint32_t module_flags = 0;
    uint32_t module_priority = 0;
    uint32_t module_version = 0;
    HOST_RESERVED reserved_6_to_23[18] = {};
    void(GAUGE_CALL* element_list_query)(ELEMENT_HEADER* element) = nullptr;                           // slot 24
    void(GAUGE_CALL* element_list_install)(ELEMENT_HEADER* element, void* resource_handle) = nullptr;  // 25
    void(GAUGE_CALL* element_list_initialize)(ELEMENT_HEADER* element) = nullptr;                      // 26
    void(GAUGE_CALL* element_list_update)(ELEMENT_HEADER* element) = nullptr;                          // 27
    void(GAUGE_CALL* element_list_generate)(ELEMENT_HEADER* element, uint32_t phase) = nullptr;        // 28
    void(GAUGE_CALL* element_list_plot)(ELEMENT_HEADER* element) = nullptr;                            // 29
    void(GAUGE_CALL* element_list_erase)(ELEMENT_HEADER* element) = nullptr;                           // 30
    void(GAUGE_CALL* element_list_kill)(ELEMENT_HEADER* element) = nullptr;                            // 31
    HOST_RESERVED reserved_32_to_35[4] = {};
    uint32_t(GAUGE_CALL* trigger_key_event)(uint32_t event_id, uint32_t value) = nullptr;  // 36
    HOST_RESERVED reserved_37_to_39[3] = {};
    void(GAUGE_CALL* lookup_var)(MODULE_VAR* var) = nullptr;  // 40
    HOST_RESERVED reserved_41_to_50[10] = {};
    int32_t(GAUGE_CALL* check_named_variable)(const char* name) = nullptr;     // 51
    int32_t(GAUGE_CALL* register_named_variable)(const char* name) = nullptr;  // 52
    double(GAUGE_CALL* get_named_variable_value)(int32_t id) = nullptr;        // 53
    HOST_RESERVED reserved_54 = nullptr;
    void(GAUGE_CALL* set_named_variable_value)(int32_t id, double value) = nullptr;  // 55
    HOST_RESERVED reserved_56_to_85[30] = {};
};

inline constexpr size_t PANELS_SLOT_COUNT = 86;
inline constexpr size_t PANELS_FIRST_ROUTINE_SLOT = 6;

enum : int32_t { IMPORT_PANELS_ID = 0x0000000F };

struct IMPORTTABLE_ENTRY {
    int32_t id = 0;
    PANELS* table = nullptr;
};

struct IMPORTTABLE {
    IMPORTTABLE_ENTRY panels{};  // id 0x0F; the host writes `table`
    IMPORTTABLE_ENTRY end{};     // id 0, null
};

enum : int32_t { GAUGE_MODULE_ID = 0x13 };
enum : uint32_t { GAUGE_LINKAGE_VERSION = 0x0900 };

// The fields of Linkage before its gauge list.
struct LINKAGE_HEAD {
    int32_t module_id = GAUGE_MODULE_ID;
    void(GAUGE_CALL* module_init)() = nullptr;
    void(GAUGE_CALL* module_deinit)() = nullptr;
    uint32_t module_flags = 0;
    uint32_t module_priority = 0;
    uint32_t module_version = GAUGE_LINKAGE_VERSION;
};

// Linkage with a gauge list of N headers and its null end.
template <size_t N>
struct GAUGESLINKAGE {
    LINKAGE_HEAD head{};
    GAUGEHDR* gauge_header_ptr[N + 1] = {};
};

#if GAUGE_RECORDS_PACKED
#pragma pack(pop)
#endif

// Where the gauge list starts in any Linkage record.
inline constexpr size_t LINKAGE_GAUGE_LIST_OFFSET = offsetof(GAUGESLINKAGE<1>, gauge_header_ptr);
static_assert(offsetof(GAUGESLINKAGE<16>, gauge_header_ptr) == LINKAGE_GAUGE_LIST_OFFSET);

// The slot of a host-table field, counted in cells from the table's start
// (the six linkage fields are slots 0 to 5 on every platform).
#define PANELS_SLOT(field) \
    (PANELS_FIRST_ROUTINE_SLOT + (offsetof(PANELS, field) - offsetof(PANELS, reserved_6_to_23)) / sizeof(HOST_RESERVED))

static_assert(PANELS_SLOT(element_list_query) == 24);
static_assert(PANELS_SLOT(element_list_kill) == 31);
static_assert(PANELS_SLOT(trigger_key_event) == 36);
static_assert(PANELS_SLOT(lookup_var) == 40);
static_assert(PANELS_SLOT(check_named_variable) == 51);
static_assert(PANELS_SLOT(register_named_variable) == 52);
static_assert(PANELS_SLOT(get_named_variable_value) == 53);
static_assert(PANELS_SLOT(set_named_variable_value) == 55);
static_assert(PANELS_SLOT(reserved_56_to_85) + 30 == PANELS_SLOT_COUNT);

// Every enum-valued field is 4 bytes, every routine pointer one cell.
static_assert(sizeof(MODULE_VAR_VALUE) == 8);
static_assert(sizeof(MOUSE_FUNCTION) == sizeof(void*) && sizeof(HOST_RESERVED) == sizeof(void*));

#if GAUGE_RECORDS_PACKED
// The panel system's layout on 32-bit Windows, field by field.
static_assert(sizeof(PIXPOINT) == 8 && sizeof(PIXBOX) == 16);
static_assert(sizeof(MODULE_VAR) == 28 && offsetof(MODULE_VAR, var_ptr) == 4 && offsetof(MODULE_VAR, var_type) == 8 &&
              offsetof(MODULE_VAR, var_value) == 12 && offsetof(MODULE_VAR, var_old) == 20);
static_assert(sizeof(NONLINEARITY) == 24 && offsetof(NONLINEARITY, value) == 8 &&
              offsetof(NONLINEARITY, degrees) == 16);
static_assert(sizeof(FAILURE_RECORD) == 12 && sizeof(IMAGE_SET) == 16);
static_assert(sizeof(MOUSERECT) == 44 && offsetof(MOUSERECT, relative_box) == 4 && offsetof(MOUSERECT, cursor) == 20 &&
              offsetof(MOUSERECT, mouse_flags) == 28 && offsetof(MOUSERECT, event_id) == 32 &&
              offsetof(MOUSERECT, mouse_function) == 36 && offsetof(MOUSERECT, api_data) == 40);
static_assert(sizeof(MOUSECALLBACK) == 28 && offsetof(MOUSECALLBACK, user_data) == 8 &&
              offsetof(MOUSECALLBACK, mouse) == 12);
static_assert(sizeof(ELEMENT_HEADER) == 60 && offsetof(ELEMENT_HEADER, position) == 8 &&
              offsetof(ELEMENT_HEADER, previous_position) == 16 && offsetof(ELEMENT_HEADER, ofs) == 24 &&
              offsetof(ELEMENT_HEADER, gauge_header) == 32 && offsetof(ELEMENT_HEADER, previous_element) == 36 &&
              offsetof(ELEMENT_HEADER, next_element) == 40 && offsetof(ELEMENT_HEADER, failure_systems) == 44 &&
              offsetof(ELEMENT_HEADER, image_flags) == 48 &&
              offsetof(ELEMENT_HEADER, aircraft_special_instrumentation) == 52);
static_assert(sizeof(ELEMENT_STATIC_IMAGE) == 96 && offsetof(ELEMENT_STATIC_IMAGE, image_data) == 60);
static_assert(sizeof(ELEMENT_NEEDLE) == 236 && offsetof(ELEMENT_NEEDLE, source_var) == 60 &&
              offsetof(ELEMENT_NEEDLE, source_var_cb) == 88 && offsetof(ELEMENT_NEEDLE, reference) == 104 &&
              offsetof(ELEMENT_NEEDLE, nonlinearity_table) == 112 &&
              offsetof(ELEMENT_NEEDLE, nonlinearity_table_size) == 116 &&
              offsetof(ELEMENT_NEEDLE, max_degrees_per_tick) == 120 && offsetof(ELEMENT_NEEDLE, readout_goal) == 124 &&
              offsetof(ELEMENT_NEEDLE, theta) == 140 && offsetof(ELEMENT_NEEDLE, needle_data) == 188 &&
              offsetof(ELEMENT_NEEDLE, save_position) == 216 && offsetof(ELEMENT_NEEDLE, update_cb) == 224 &&
              offsetof(ELEMENT_NEEDLE, save_size) == 228);
static_assert(sizeof(ELEMENT_STRING) == 324 && offsetof(ELEMENT_STRING, source_var) == 60 &&
              offsetof(ELEMENT_STRING, save_var) == 144 && offsetof(ELEMENT_STRING, source_var_cb) == 168 &&
              offsetof(ELEMENT_STRING, source_fn) == 180 && offsetof(ELEMENT_STRING, string) == 184 &&
              offsetof(ELEMENT_STRING, img_size) == 192 && offsetof(ELEMENT_STRING, fg_color) == 208 &&
              offsetof(ELEMENT_STRING, hdc) == 220 && offsetof(ELEMENT_STRING, hbrush) == 240 &&
              offsetof(ELEMENT_STRING, font_name) == 248 && offsetof(ELEMENT_STRING, font_weight) == 280 &&
              offsetof(ELEMENT_STRING, font_charset) == 284 && offsetof(ELEMENT_STRING, draw_text_flags) == 288 &&
              offsetof(ELEMENT_STRING, max_string_length) == 292 && offsetof(ELEMENT_STRING, sel_end) == 298 &&
              offsetof(ELEMENT_STRING, seq) == 300 && offsetof(ELEMENT_STRING, char_height) == 308 &&
              offsetof(ELEMENT_STRING, update_cb) == 312 && offsetof(ELEMENT_STRING, user_color) == 320);
static_assert(sizeof(ELEMENT_ICON) == 140 && offsetof(ELEMENT_ICON, source_var_cb) == 88 &&
              offsetof(ELEMENT_ICON, switch_type) == 92 && offsetof(ELEMENT_ICON, scale) == 100 &&
              offsetof(ELEMENT_ICON, offset) == 108 && offsetof(ELEMENT_ICON, num_icons) == 112 &&
              offsetof(ELEMENT_ICON, cur_icon) == 116 && offsetof(ELEMENT_ICON, picon_data) == 124 &&
              offsetof(ELEMENT_ICON, update_cb) == 132 && offsetof(ELEMENT_ICON, reserved1) == 136);
static_assert(sizeof(ELEMENT_MOVING_IMAGE) == 268 && offsetof(ELEMENT_MOVING_IMAGE, source_var_x_cb) == 88 &&
              offsetof(ELEMENT_MOVING_IMAGE, min_x) == 92 && offsetof(ELEMENT_MOVING_IMAGE, lag_x) == 108 &&
              offsetof(ELEMENT_MOVING_IMAGE, source_var_y) == 112 && offsetof(ELEMENT_MOVING_IMAGE, min_y) == 144 &&
              offsetof(ELEMENT_MOVING_IMAGE, lag_y) == 160 && offsetof(ELEMENT_MOVING_IMAGE, scale_x) == 164 &&
              offsetof(ELEMENT_MOVING_IMAGE, save_position) == 196 &&
              offsetof(ELEMENT_MOVING_IMAGE, image_data) == 204 && offsetof(ELEMENT_MOVING_IMAGE, mask_data) == 236 &&
              offsetof(ELEMENT_MOVING_IMAGE, update_x_cb) == 244 &&
              offsetof(ELEMENT_MOVING_IMAGE, update_y_cb) == 248 && offsetof(ELEMENT_MOVING_IMAGE, previous_y) == 260);
static_assert(sizeof(GAUGEHDR) == 204 && offsetof(GAUGEHDR, elements_list) == 8 &&
              offsetof(GAUGEHDR, query_routine) == 12 && offsetof(GAUGEHDR, kill_routine) == 36 &&
              offsetof(GAUGEHDR, size_x_mm) == 44 && offsetof(GAUGEHDR, x_adjust) == 52 &&
              offsetof(GAUGEHDR, position) == 68 && offsetof(GAUGEHDR, mouse_rect) == 80 &&
              offsetof(GAUGEHDR, gauge_callback) == 84 && offsetof(GAUGEHDR, user_data) == 88 &&
              offsetof(GAUGEHDR, parameters) == 92 && offsetof(GAUGEHDR, usage) == 96 &&
              offsetof(GAUGEHDR, size) == 108 && offsetof(GAUGEHDR, user_area) == 116 &&
              offsetof(GAUGEHDR, flags) == 196 && offsetof(GAUGEHDR, reserved7) == 200);
static_assert(sizeof(IMPORTTABLE) == 16 && offsetof(IMPORTTABLE, panels) + offsetof(IMPORTTABLE_ENTRY, table) == 4);
static_assert(sizeof(LINKAGE_HEAD) == 24 && offsetof(LINKAGE_HEAD, module_version) == 20 &&
              LINKAGE_GAUGE_LIST_OFFSET == 24);
static_assert(sizeof(PANELS) == 344 && offsetof(PANELS, module_version) == 20 &&
              offsetof(PANELS, element_list_query) == 96 && offsetof(PANELS, element_list_install) == 100 &&
              offsetof(PANELS, element_list_initialize) == 104 && offsetof(PANELS, element_list_update) == 108 &&
              offsetof(PANELS, element_list_generate) == 112 && offsetof(PANELS, element_list_plot) == 116 &&
              offsetof(PANELS, element_list_erase) == 120 && offsetof(PANELS, element_list_kill) == 124 &&
              offsetof(PANELS, trigger_key_event) == 144 && offsetof(PANELS, lookup_var) == 160 &&
              offsetof(PANELS, check_named_variable) == 204 && offsetof(PANELS, register_named_variable) == 208 &&
              offsetof(PANELS, get_named_variable_value) == 212 && offsetof(PANELS, set_named_variable_value) == 220);
#endif
