// The bitmap resources of the main module TOVRIX, by what they show.
//
// The one place an identifier is written: the gauges declare their elements
// with these names, the resource script TOVRIX.rc lists each file under its
// name (the resource compiler and the host's script reader both take the
// names from here), and the art generator and the tests use them too.
// Consecutive identifiers belong together where an element takes more than
// one: an icon's states follow its first bitmap, and a moving image's window
// is the bitmap after its strip.
#pragma once

// Cockpit sound link and warning computer: a see-through canvas (28 x 28)
#define IDB_SOUND_CANVAS 256

// Signs panel
#define IDB_SIGNS_CANVAS 4096
#define IDB_SIGNS_SWITCH_OFF 4368  // icon states: off, then on
#define IDB_SIGNS_SWITCH_ON 4369

// Vertical speed indicator
#define IDB_VSI_DIAL 4421
#define IDB_VSI_POINTER 4422

// Airspeed indicator
#define IDB_ASPD_BEZEL 4432
#define IDB_ASPD_MACH_RING 4433
#define IDB_ASPD_DIAL 4434
#define IDB_ASPD_POINTER 4435
#define IDB_ASPD_SELECT_MARKER 4436
#define IDB_ASPD_MARKER_2 4437
#define IDB_ASPD_MARKER 4438

// N1 and N2 indicators
#define IDB_N1N2_DIAL 4439
#define IDB_N1N2_POINTER 4440
#define IDB_N1N2_UNITS_POINTER 4441

// EPR indicators: dial, pointer, target pointer, three drums each with its window after it
#define IDB_EPR_DIAL 4448
#define IDB_EPR_POINTER 4449
#define IDB_EPR_TARGET_POINTER 4450
#define IDB_EPR_HUNDREDTHS_DRUM 4464
#define IDB_EPR_HUNDREDTHS_WINDOW 4465
#define IDB_EPR_TENTHS_DRUM 4466
#define IDB_EPR_TENTHS_WINDOW 4467
#define IDB_EPR_UNITS_DRUM 4468
#define IDB_EPR_UNITS_WINDOW 4469

// EPR target knobs
#define IDB_EPR_KNOB_CANVAS 4472
#define IDB_EPR_KNOB 4473

// Radio altimeter
#define IDB_RADALT_DIAL 4608
#define IDB_RADALT_COVER 4609
#define IDB_RADALT_POINTER 4610
#define IDB_RADALT_DH_MARKER 4611
#define IDB_RADALT_SET_KNOB 4612
#define IDB_RADALT_FLAG 4613
#define IDB_RADALT_DH_LAMP 4614

// Altitude alerter: panel, three drums each with its window after it, lamp; its knob
#define IDB_ALTALRT_PANEL 20496
#define IDB_ALTALRT_DRUM 20497  // thousands and hundreds share it
#define IDB_ALTALRT_WINDOW 20498
#define IDB_ALTALRT_DRUM_FIRST 20499  // ten thousands
#define IDB_ALTALRT_FIRST_WINDOW 20500
#define IDB_ALTALRT_LAMP 20501
#define IDB_ALTALRT_KNOB_CANVAS 20502
#define IDB_ALTALRT_KNOB 20503
