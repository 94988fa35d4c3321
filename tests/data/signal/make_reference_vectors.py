#!/usr/bin/env python3
"""Writes reference_vectors.json, the expected values of the signal-processing
routines, computed with numpy and scipy (Debian: python3-numpy, python3-scipy).
The tests read the JSON file only. Run from this folder: python3 make_reference_vectors.py"""
import json

import numpy as np
from scipy.signal import windows

rng = np.random.default_rng(20240611)


def complex_input(n, dtype):
    x = rng.standard_normal(n) + 1j * rng.standard_normal(n)
    return x.astype(dtype)


def split(values):
    values = np.asarray(values)
    return {"re": [float(v) for v in values.real], "im": [float(v) for v in values.imag]}


out = {}
out["blackman"] = {str(n): [float(v) for v in windows.blackman(n, sym=True)]
                   for n in (1, 2, 3, 4, 7, 16, 101, 1000)}

out["fft_double"] = []
for n in (1, 2, 3, 5, 8, 15, 64, 100, 1000, 1024):
    x = complex_input(n, np.complex128)
    out["fft_double"].append({"n": n, "input": split(x), "output": split(np.fft.fft(x))})

# Single-precision inputs; the expected transform is the exact (double) one.
out["fft_single"] = []
for n in (8, 100, 512):
    x = complex_input(n, np.complex64)
    out["fft_single"].append({"n": n, "input": split(x),
                              "output": split(np.fft.fft(x.astype(np.complex128)))})

out["fftshift"] = {str(n): [int(v) for v in np.fft.fftshift(np.arange(n))] for n in (1, 2, 7, 8)}

# |fftshift(fft(x·blackman))| of single-precision samples, computed in double.
out["windowed_magnitudes"] = []
for n in (9, 16, 1000):
    x = complex_input(n, np.complex64)
    spectrum = np.abs(np.fft.fftshift(np.fft.fft(x.astype(np.complex128) * windows.blackman(n))))
    out["windowed_magnitudes"].append({"n": n, "input": split(x), "output": [float(v) for v in spectrum]})

out["line_fit"] = []
for xs, ys in (([0.0, 1.0], [1.0, 3.0]),
               ([600000.0, 1400000.0], [1.2, 2.0]),
               ([531000.0, 747000.0, 1206000.0], [0.731, 0.947, 1.406]),
               (list(rng.uniform(500e3, 1700e3, 12)), list(rng.normal(2.0, 0.5, 12)))):
    slope, intercept = np.polyfit(xs, ys, 1)
    out["line_fit"].append({"x": [float(v) for v in xs], "y": [float(v) for v in ys],
                            "slope": float(slope), "intercept": float(intercept)})

with open("reference_vectors.json", "w") as f:
    json.dump(out, f)
    f.write("\n")
