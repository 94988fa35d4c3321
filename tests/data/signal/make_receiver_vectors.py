#!/usr/bin/env python3
"""Writes receiver_vectors.json, the expected values of the receiver's filter
design, convolution and resampling routines, computed with numpy and scipy
(Debian: python3-numpy, python3-scipy). The tests read the JSON file only.
Run from this folder: python3 make_receiver_vectors.py"""
import json

import numpy as np
from scipy import signal, special
from scipy.signal import windows

rng = np.random.default_rng(20261217)


def complex_input(n, dtype=np.complex128):
    x = rng.standard_normal(n) + 1j * rng.standard_normal(n)
    return x.astype(dtype)


def split(values):
    values = np.asarray(values)
    return {"re": [float(v) for v in values.real], "im": [float(v) for v in values.imag]}


def split_single(values):
    # The shortest text that reads back as the same single-precision value.
    values = np.asarray(values, dtype=np.complex64)
    return {"re": [float(str(v)) for v in values.real], "im": [float(str(v)) for v in values.imag]}


def reals(values):
    return [float(v) for v in values]


out = {}
out["hamming"] = {str(n): reals(windows.hamming(n, sym=True)) for n in (1, 2, 5, 16, 299)}
out["kaiser"] = [{"n": n, "beta": beta, "window": reals(windows.kaiser(n, beta, sym=True))}
                 for n, beta in ((1, 5.0), (2, 5.0), (21, 5.0), (81, 5.0), (501, 5.0), (64, 8.6), (33, 0.0))]
i0_points = [0.0, 1e-3, 0.5, 1.0, 2.5, 5.0, 8.6, 14.0, 30.0, 50.0]
out["bessel_i0"] = {"x": i0_points, "value": reals(special.i0(i0_points))}

# Window-method designs with the Hamming window: cut-off in Hz at the rate in Hz.
out["firwin"] = []
for taps, cutoff, rate, pass_zero in ((599, 1500.0, 48000.0, True),
                                      (599, 23999.0, 48000.0, True),
                                      (599, 7500.0, 192000.0, True),
                                      (599, 100.0, 48000.0, False),
                                      (599, 1000.0, 192000.0, False),
                                      (299, 10000.0, 48000.0, True),
                                      (299, 150.0, 48000.0, False),
                                      (299, 150.0, 192000.0, False),
                                      (20, 3000.0, 48000.0, True)):
    h = signal.firwin(taps, cutoff, window="hamming", pass_zero=pass_zero, fs=rate)
    out["firwin"].append({"taps": taps, "cutoff_hz": cutoff, "rate_hz": rate,
                          "pass_zero": pass_zero, "h": reals(h)})

# Tap n times exp(j·2π·offset·n/rate).
lowpass = signal.firwin(299, 5000.0, window="hamming", fs=48000.0)
n = np.arange(lowpass.size)
out["fshift"] = {"offset_hz": -9000.0, "rate_hz": 48000.0, "input": reals(lowpass),
                 "output": split(lowpass * np.exp(2j * np.pi * -9000.0 * n / 48000.0))}

# "same" is the centred part of "full"; the tests cut it out themselves.
out["convolve"] = []
for na, nb in ((1, 1), (7, 3), (3, 7), (64, 64), (599, 599), (700, 599), (600, 40)):
    a = complex_input(na)
    b = complex_input(nb)
    out["convolve"].append({"a": split(a), "b": split(b),
                            "full": split(np.convolve(a, b, mode="full"))})

# resample_poly with its default filter (Kaiser β 5.0) on single-precision input.
out["resample_filter"] = []
for up, down in ((1, 4), (18, 25), (3, 125)):
    max_rate = max(up, down)
    h = signal.firwin(2 * 10 * max_rate + 1, 1.0 / max_rate, window=("kaiser", 5.0)) * up
    out["resample_filter"].append({"up": up, "down": down, "h": reals(h)})

# One input for every ratio.
x = complex_input(2000, np.complex64)
out["resample"] = {"input": split_single(x), "ratios": []}
for up, down in ((3, 125), (1, 5), (12, 125), (18, 25), (1, 2), (1, 4)):
    y = signal.resample_poly(x.astype(np.complex128), up, down)
    out["resample"]["ratios"].append({"up": up, "down": down, "output": split(y)})

with open("receiver_vectors.json", "w") as f:
    json.dump(out, f)
    f.write("\n")
