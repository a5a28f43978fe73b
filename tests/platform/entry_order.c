/* Two entry points, each giving its own number. Built twice, the second
 * time in the other order: the same size and layout, with each entry point
 * where the other one stands in the first build. */
#define ENTRY __attribute__((visibility("default"), noinline))

#if ENTRY_ORDER_SWAPPED
ENTRY int second_entry(void) { return 2; }
ENTRY int first_entry(void) { return 1; }
#else
ENTRY int first_entry(void) { return 1; }
ENTRY int second_entry(void) { return 2; }
#endif
