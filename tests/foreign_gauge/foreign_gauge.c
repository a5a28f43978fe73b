/* A gauge module of someone else's: written from the panel system's binary
 * interface alone, with its own declarations and none of ours, the way a
 * gauge author with the platform's documentation would write one. It has one
 * gauge, FOREIGN_GAUGE: a dial with one needle (token 65 halved), one string
 * (token 614 as whole metres, and the clicks so far) and one click area that
 * counts clicks into the named variable "FOREIGNClicks" and sends key event
 * 0x11000 with the count.
 *
 * Built three times by the tests: as declared (every routine __stdcall); with
 * FOREIGN_GAUGE_CDECL, where the routines fall back to the compiler's default
 * convention, which the host must refuse with one clear line; and with
 * FOREIGN_GAUGE_FAULTS, with gauges more that fault or end the process, which
 * the host must report in one line each. */
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#if defined(_WIN32) && !defined(_WIN64) && !defined(FOREIGN_GAUGE_CDECL)
/* On 32-bit Windows a __stdcall routine removes its own arguments from the stack. If caller and
   routine disagree on that, the stack pointer is off after the call. 64-bit Windows has one
   convention, so there the macro is empty. */
#define FSAPI __stdcall
#else
#define FSAPI
#endif

#if defined(_WIN32)
#define EXPORTED __declspec(dllexport)
#else
/* Keeps the two tables visible by name even when the module is built with hidden symbols. */
#define EXPORTED __attribute__((visibility("default")))
#endif

#if defined(_WIN32) && !defined(_WIN64)
#pragma pack(push, 4)
#endif

/* The packing above holds for 32-bit Windows alone. Without it a double would be aligned to 8
   bytes and the fields after it would move away from where the host reads them. */
typedef struct {
    int32_t x, y;
} PIXPOINT;
typedef struct {
    int32_t x, y, size_x, size_y;
} PIXBOX;
typedef union {
    double n;
    int32_t b;
    void* p;
} VAR_VALUE;
/* The gauge sets the id and leaves the rest zero; the value is read from var_value.n once the host
   has filled it in. */
typedef struct {
    int32_t id;
    void* var_ptr;
    int32_t var_type;
    VAR_VALUE var_value, var_old;
} MODULE_VAR;
typedef struct {
    PIXPOINT pt;
    double value, degrees;
} NONLINEARITY;
typedef struct {
    void* image[4];
} IMAGE_SET;

struct GAUGEHDR;
/* Stands first in each element struct, so a pointer to the header is also a pointer to the
   element. next_element points to a null-terminated list, which is how the elements are chained. */
typedef struct ELEMENT_HEADER {
    int32_t element_type, resource_id;
    PIXPOINT position, previous_position, ofs;
    struct GAUGEHDR* gauge_header;
    struct ELEMENT_HEADER* previous_element;
    struct ELEMENT_HEADER** next_element;
    void* failure_systems;
    uint32_t image_flags, aircraft_special_instrumentation, reserved;
} ELEMENT_HEADER;

typedef struct {
    ELEMENT_HEADER header;
    IMAGE_SET image_data;
    void* host[5];
} ELEMENT_STATIC_IMAGE;

/* Most fields are never touched here, but they must stay with their sizes and order, because
   update_cb and the others are found by offset. */
typedef struct ELEMENT_NEEDLE {
    ELEMENT_HEADER header;
    MODULE_VAR source_var;
    void* source_var_cb;
    void* display_value_fn;
    void* angle_fn;
    void* lag_fn;
    PIXPOINT reference;
    NONLINEARITY* nonlinearity_table;
    uint32_t nonlinearity_table_size;
    int32_t max_degrees_per_tick;
    double readout_goal, theta_goal, theta;
    PIXPOINT reference_old, o0, o1, o2, o3;
    IMAGE_SET needle_data;
    void* texture_data;
    uint32_t texture_handle;
    void* save_buffer;
    PIXPOINT save_position;
    double(FSAPI* update_cb)(struct ELEMENT_NEEDLE*);
    PIXPOINT save_size;
} ELEMENT_NEEDLE;

typedef struct ELEMENT_STRING {
    ELEMENT_HEADER header;
    MODULE_VAR source_var[3];
    double save_var[3];
    void* source_var_cb[3];
    void* source_fn;
    /* This module supplies no buffer of its own; text_value writes here once the pointer is set. */
    char* string;
    char* string_old;
    PIXPOINT img_size;
    void* string_data;
    void* save_buffer;
    uint32_t fg_color, bg_color, hilite_color;
    void* gdi[7];
    char font_name[32];
    int32_t font_weight;
    uint8_t font_charset;
    uint32_t draw_text_flags;
    uint16_t max_string_length, char_width;
    int16_t sel_str, sel_end;
    void* seq;
    int32_t save_global_seq;
    int32_t char_height;
    double(FSAPI* update_cb)(struct ELEMENT_STRING*);
    int32_t use_user_color;
    uint32_t user_color;
} ELEMENT_STRING;

typedef struct {
    int32_t rect_type;
    PIXBOX relative_box;
    int32_t cursor, help_id;
    uint32_t mouse_flags, event_id;
    int32_t(FSAPI* mouse_function)(PIXPOINT*, uint32_t);
    void* api_data;
} MOUSERECT;

typedef struct GAUGEHDR {
    uint32_t gauge_header_version;
    const char* gauge_name;
    ELEMENT_HEADER** elements_list;
    void(FSAPI* query_routine)(void);
    void(FSAPI* install_routine)(void*);
    void(FSAPI* initialize_routine)(void);
    void(FSAPI* update_routine)(void);
    void(FSAPI* generate_routine)(uint32_t);
    void(FSAPI* draw_routine)(void);
    void(FSAPI* kill_routine)(void);
    void* reserved1;
    uint32_t size_x_mm, size_y_mm;
    float x_adjust, y_adjust;
    void *reserved2, *reserved3;
    PIXPOINT position;
    void* reserved4;
    MOUSERECT* mouse_rect;
    void(FSAPI* gauge_callback)(struct GAUGEHDR*, int32_t, uint32_t);
    uint32_t user_data;
    const char *parameters, *usage;
    int32_t reserved5;
    void* reserved6;
    PIXPOINT size;
    double user_area[10];
    uint32_t flags;
    void* reserved7;
} GAUGEHDR;

/* The host's table: six linkage cells, then one routine per slot. */
typedef void(FSAPI* SLOT)(void);
/* The names replace offset arithmetic: slots are numbered from the start of the table, so the
   first routine is number 6 and HOST(24, ...) reads slot[18]. */
typedef struct {
    int32_t module_id;
    void *init, *deinit;
    uint32_t flags, priority, version;
    SLOT slot[80];
} PANELS;

typedef struct {
    int32_t id;
    PANELS* table;
} IMPORT_ENTRY;

#if defined(_WIN32) && !defined(_WIN64)
#pragma pack(pop)
/* Checked only where pointers take 4 bytes, since the numbers hold for that layout. A field
   dropped or resized stops the build here. */
_Static_assert(sizeof(ELEMENT_HEADER) == 60, "element header");
_Static_assert(sizeof(ELEMENT_NEEDLE) == 236, "needle");
_Static_assert(sizeof(ELEMENT_STRING) == 324, "string");
_Static_assert(sizeof(MOUSERECT) == 44, "mouse rectangle");
/* Covers the fields in front of the callback as well, as a change of size in any of them would
   move it. */
_Static_assert(offsetof(GAUGEHDR, gauge_callback) == 84, "gauge header");
#endif

/* The table pointer starts null and HOST follows it unchecked, so the host has to fill it in
   before it calls a routine that uses HOST. The zero entry closes the table. */
EXPORTED IMPORT_ENTRY ImportTable[2] = {{0x0F, NULL}, {0, NULL}};

/* Host operations by slot. */
#define HOST(n, type) ((type)ImportTable[0].table->slot[(n)-6])
/* A slot is stored as a routine without arguments, so it must be cast to its real type before the
   call. FSAPI belongs in each of these types, or the call would use the wrong convention. */
typedef void(FSAPI* ELEMENT_OP)(ELEMENT_HEADER*);
typedef void(FSAPI* ELEMENT_OP_WITH_HANDLE)(ELEMENT_HEADER*, void*);
typedef void(FSAPI* ELEMENT_OP_WITH_PHASE)(ELEMENT_HEADER*, uint32_t);
typedef uint32_t(FSAPI* TRIGGER_KEY_EVENT)(uint32_t, uint32_t);
typedef void(FSAPI* LOOKUP_VAR)(MODULE_VAR*);
typedef int32_t(FSAPI* BY_NAME)(const char*);
typedef double(FSAPI* GET_NAMED)(int32_t);
typedef void(FSAPI* SET_NAMED)(int32_t, double);

/* The module's own count, separate from the named variable. The text and the key event use this
   one. */
static int32_t clicks;
/* Belongs to no element, so the callback has to look it up itself before reading it. */
static MODULE_VAR ground_speed = {62, NULL, 0, {0}, {0}};

/* A value of 120 puts the needle at 60. */
static double FSAPI needle_value(ELEMENT_NEEDLE* needle) { return needle->source_var.var_value.n / 2; }

static double FSAPI text_value(ELEMENT_STRING* text)
{
    /* The limit includes the terminating zero, so 14 characters fit: "RA 12345 C1234" just does,
       and anything longer is cut. The cast drops the fraction, so 152.9 shows as 152. */
    if (text->string && text->max_string_length > 0)
        snprintf(text->string, text->max_string_length, "RA %d C%d", (int)text->source_var[0].var_value.n, (int)clicks);
    return 0;
}

static int32_t FSAPI click(PIXPOINT* point, uint32_t flags)
{
    (void)point;
    (void)flags;
    /* Raised before the event is sent, so the first click sends 1 and not 0. */
    ++clicks;
    int32_t id = HOST(51, BY_NAME)("FOREIGNClicks");
    /* Reads the variable and writes it back one higher, so a value set from elsewhere is carried
       on and may differ from clicks. */
    HOST(55, SET_NAMED)(id, HOST(53, GET_NAMED)(id) + 1);
    HOST(36, TRIGGER_KEY_EVENT)(0x11000, (uint32_t)clicks);
    return 0;
}

/* Declared ahead because the elements point to the gauge and the gauge's definition points back to
   the elements. */
extern GAUGEHDR foreign_gauge;

/* FOREIGN_UNOWNED leaves the text's gauge header empty, as a module that
   counts on the host to fill it would. */
#if defined(FOREIGN_GAUGE_UNOWNED)
#define TEXT_GAUGE NULL
#else
#define TEXT_GAUGE &foreign_gauge
#endif

/* Fields not named here start as zero, among them the text buffer and the two unused source
   variables. */
static ELEMENT_STRING text = {
    .header =
        {.element_type = 2, .resource_id = -1, .position = {10, 60}, .gauge_header = TEXT_GAUGE, .image_flags = 0x1},
    .source_var = {{.id = 614}},
    .img_size = {60, 12},
    .fg_color = 0x00FFFFFF,
    .font_name = "Courier New",
    .font_weight = 400,
    .max_string_length = 15,
    .update_cb = text_value,
};
static ELEMENT_HEADER* text_list[] = {&text.header, NULL};

/* The chain is defined from its end, since each list must exist before the element that points to
   it: text, then needle, then dial. */
static ELEMENT_NEEDLE needle = {
    .header = {.element_type = 1,
               .resource_id = 2,
               .position = {40, 40},
               .ofs = {0, 2},
               .gauge_header = &foreign_gauge,
               .next_element = text_list,
               .image_flags = 0x1},
    .source_var = {.id = 65},
    .max_degrees_per_tick = 20,
    .update_cb = needle_value,
};
static ELEMENT_HEADER* needle_list[] = {&needle.header, NULL};

static ELEMENT_STATIC_IMAGE dial = {
    .header = {.element_type = 0, .resource_id = 1, .gauge_header = &foreign_gauge, .next_element = needle_list}};
static ELEMENT_HEADER* elements[] = {&dial.header, NULL};

/* Only the second row has a callback: clicks in the 80 by 40 box reach click(). The zero row ends
   the table. */
static MOUSERECT mouse[] = {
    {1, {0, 0, 0, 0}, -1, 0, 0, 0, NULL, NULL},
    {2, {0, 0, 80, 40}, 5, 0, 0x20000000, 0, click, NULL},
    {3, {0, 0, 0, 0}, -1, 0, 0, 0, NULL, NULL},
    {0, {0, 0, 0, 0}, 0, 0, 0, 0, NULL, NULL},
};

/* Each of these routines passes on the dial alone. It heads the chain, so needle and text are
   reached through next_element. */
static void FSAPI query(void) { HOST(24, ELEMENT_OP)(&dial.header); }
static void FSAPI install(void* resources) { HOST(25, ELEMENT_OP_WITH_HANDLE)(&dial.header, resources); }
static void FSAPI initialize(void) { HOST(26, ELEMENT_OP)(&dial.header); }
static void FSAPI update(void) { HOST(27, ELEMENT_OP)(&dial.header); }
static void FSAPI generate(uint32_t phase) { HOST(28, ELEMENT_OP_WITH_PHASE)(&dial.header, phase); }
static void FSAPI draw(void) { HOST(29, ELEMENT_OP)(&dial.header); }
static void FSAPI kill(void) { HOST(31, ELEMENT_OP)(&dial.header); }

static void FSAPI callback(GAUGEHDR* gauge, int32_t service, uint32_t extra)
{
    (void)gauge;
    (void)extra;
    /* The variable's name is handed to the host here; click() later asks for its id by the same
       name. */
    if (service == 4) HOST(52, BY_NAME)("FOREIGNClicks");
    if (service == 6) {
        /* Must come before the comparison, which would otherwise use the previous value. Exactly
           30 keeps the white text, anything above it turns the text green. */
        HOST(40, LOOKUP_VAR)(&ground_speed);
        /* The text's colour follows a token of the gauge's own. */
        text.fg_color = ground_speed.var_value.n > 30 ? 0x0000FF00 : 0x00FFFFFF;
    }
}

/* External, not static, to match the declaration that the elements needed above. */
GAUGEHDR foreign_gauge = {
    .gauge_header_version = 800,
    .gauge_name = "FOREIGN_GAUGE",
    .elements_list = elements,
    .query_routine = query,
    .install_routine = install,
    .initialize_routine = initialize,
    .update_routine = update,
    .generate_routine = generate,
    .draw_routine = draw,
    .kill_routine = kill,
    .size_x_mm = 80,
    .mouse_rect = mouse,
    .gauge_callback = callback,
};

/* Nothing to set up or release, but the linkage table takes the address of both routines. */
static void FSAPI module_init(void) {}
static void FSAPI module_deinit(void) {}

#if defined(FOREIGN_GAUGE_FAULTS)
/* Gauges whose update routine breaks the run: a write through a null
 * pointer, abort(), an integer division by zero and exit(0). */
static volatile int32_t divisor;

/* divisor is never set beforehand and so is 0, which makes the address null. Being volatile, it
   must be read at run time, so the compiler cannot see the null address or the zero division and
   drop them. */
static void FSAPI write_through_null(void) { *(volatile int32_t*)(uintptr_t)divisor = 1; }
static void FSAPI call_abort(void) { abort(); }
static void FSAPI divide_by_zero(void) { divisor = 100 / divisor; }
/* Ends the host's process with status 0, so the status alone would look like success. */
static void FSAPI call_exit(void) { exit(0); }

/* Sets just the update routine. The other routines and the element list stay null, so the host has
   to cope with their absence. */
#define FAULTING_GAUGE(variable, name, routine) \
    static GAUGEHDR variable = {                \
        .gauge_header_version = 800, .gauge_name = name, .update_routine = routine, .size_x_mm = 10}
FAULTING_GAUGE(null_write_gauge, "FOREIGN_NULL_WRITE", write_through_null);
FAULTING_GAUGE(abort_gauge, "FOREIGN_ABORT", call_abort);
FAULTING_GAUGE(divide_gauge, "FOREIGN_DIVIDE", divide_by_zero);
FAULTING_GAUGE(exit_gauge, "FOREIGN_EXIT", call_exit);
/* The trailing comma belongs to the macro, so that the closing NULL in Linkage follows correctly
   whether this is a list or empty. */
#define MORE_GAUGES &null_write_gauge, &abort_gauge, &divide_gauge, &exit_gauge,
#else
#define MORE_GAUGES
#endif

EXPORTED struct {
    int32_t module_id;
    void(FSAPI* init)(void);
    void(FSAPI* deinit)(void);
    uint32_t flags, priority, version;
    /* Six places hold the most there can be, five gauges and the NULL that ends the list. Another
       gauge needs a larger array. */
    GAUGEHDR* gauges[6];
} Linkage = {0x13, module_init, module_deinit, 0, 0, 0x0900, {&foreign_gauge, MORE_GAUGES NULL}};

#if defined(_WIN32)
#include <windows.h>
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    (void)reason;
    (void)reserved;
    /* Returning FALSE when the process attaches would make loading the module fail. */
    return TRUE;
}
#endif
