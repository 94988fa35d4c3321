#!/usr/bin/env python3
"""Writes filter_vectors.json, the expected values of the Butterworth designs, the
filtering routines, the analytic signal, phase unwrapping and peak finding,
computed with numpy and scipy (Debian: python3-numpy, python3-scipy). The tests
read the JSON file only. Run from this folder: python3 make_filter_vectors.py"""
import json

import numpy as np
from scipy import signal

rng = np.random.default_rng(20261217)


def floats(values):
    return [float(v) for v in np.asarray(values).ravel()]


out = {}

# Audio band-passes as the receiver designs them, with their step-response state,
# and a cascade run over random data from that state scaled by the first sample.
out["bandpass_sos"] = []
for low, high, rate in ((100.0, 3000.0, 24000.0), (100.0, 15000.0, 48000.0), (300.0, 11999.0, 24000.0)):
    sos = signal.butter(4, [low, high], btype="bandpass", fs=rate, output="sos")
    zi = signal.sosfilt_zi(sos)
    x = rng.standard_normal(300)
    y, zf = signal.sosfilt(sos, x, zi=zi * x[0])
    out["bandpass_sos"].append({"low": low, "high": high, "rate": rate, "sos": floats(sos), "zi": floats(zi),
                                "input": floats(x), "output": floats(y), "final_state": floats(zf)})

# The FM audio low-pass in (b, a) form and its forward-backward run.
out["lowpass_ba"] = []
for cutoff in (15000.0 / 96000.0, 0.3):
    b, a = signal.butter(4, cutoff)
    x = np.cumsum(rng.standard_normal(400))
    out["lowpass_ba"].append({"cutoff": cutoff, "b": floats(b), "a": floats(a), "zi": floats(signal.lfilter_zi(b, a)),
                              "input": floats(x), "filtfilt": floats(signal.filtfilt(b, a, x))})

out["analytic"] = []
for n in (1, 2, 7, 16, 601):
    x = rng.standard_normal(n)
    h = signal.hilbert(x)
    out["analytic"].append({"input": floats(x), "re": floats(h.real), "im": floats(h.imag)})

phase = np.cumsum(rng.uniform(-3.0, 3.0, 300))
wrapped = np.angle(np.exp(1j * phase))
special = np.array([0.0, np.pi, 0.0, -np.pi, 0.0, 3.0, -3.0, 3.0, 2 * np.pi, 4.0])
out["unwrap"] = [{"input": floats(w), "output": floats(np.unwrap(w))} for w in (wrapped, special)]

out["peaks"] = []
cases = [
    ([0, 1, 0], 0.0),
    ([0, 1, 1, 0], 0.0),
    ([0, 1, 1, 1, 0, 2, 2, 2, 2, 0], 0.0),
    ([3, 1, 2, 1, 3], 0.0),
    ([0, 1, 1, 2, 1, 1], 0.0),
    ([0, 2, 0, 5, 0, 3, 0], 3.0),
    ([1, 1, 1], 0.0),
]
for values, height in cases:
    peaks, _ = signal.find_peaks(np.array(values, dtype=float), height=height)
    out["peaks"].append({"input": floats(values), "height": height, "peaks": [int(p) for p in peaks]})
x = np.abs(rng.standard_normal(1000))
peaks, _ = signal.find_peaks(x, height=1.5)
out["peaks"].append({"input": floats(x), "height": 1.5, "peaks": [int(p) for p in peaks]})

# Conversion to the audio rate: resampling by 1/r with the default anti-aliasing
# filter, as the receiver's audio decimator does it.
out["decimate"] = []
for factor, n in ((2, 301), (4, 402), (4, 17)):
    x = rng.standard_normal(n)
    out["decimate"].append({"factor": factor, "input": floats(x), "output": floats(signal.resample_poly(x, 1, factor))})

with open("filter_vectors.json", "w") as f:
    json.dump(out, f)
    f.write("\n")
