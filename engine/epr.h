// EPR indicators: the computed EPR and the three drums as pure functions. All
// values are in hundredths of EPR (95 is an EPR of 0.95).
#pragma once

// The EPR from the engine's N2 in percent and its second input, which counts
// only through a ladder of sixteen thresholds: 2.14 per percent less one per
// threshold above the input, or 95 below 45 percent.
double epr_from_inputs(double speed_percent, double second_input);

// The drum values for an EPR e: the hundredths drum turns with the last
// digit, the tenths and units drums step with theirs and roll with the drum
// to their right while it passes from 9 to 10; from 999 up all show 9. Whole
// parts are taken as unsigned 32-bit numbers (negative and not a number count
// as 0, values beyond the range as its largest).
double epr_hundredths_drum(double e);
double epr_tenths_drum(double e, double hundredths_drum);
double epr_units_drum(double e, double tenths_drum);

// Everything an indicator's readout is worked out from, read once a pre-draw.
struct EprInputs {
    double speed_percent;  // the engine's N2
    double second_input;
};

// What an indicator shows: the EPR and its three drums.
struct EprReadout {
    double epr;
    double hundredths_drum;
    double tenths_drum;
    double units_drum;
};

// The readout of the inputs, worked out in full.
EprReadout epr_readout(const EprInputs& inputs);

// A cache of one indicator's latest readout. Key: the whole EprInputs, byte
// for byte, so an input added there is part of the key; the readout depends
// on nothing else, so the same bytes give the same readout. Invalidated by
// any other bytes, and empty until the first look-up.
struct EprReadoutCache {
    bool filled = false;
    EprInputs key = {};
    EprReadout readout = {};
};

// The readout of the inputs: the cached one for the same bytes, otherwise
// worked out and kept.
const EprReadout& epr_readout_cached(EprReadoutCache& cache, const EprInputs& inputs);
