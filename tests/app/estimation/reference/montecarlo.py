#!/usr/bin/env python3
"""The reported precision and tests of a weighted run against a Monte Carlo simulation.

Run by CTest: montecarlo.py KELVO. A site of 10 common points over 1 km and 2 carried points,
known in both systems with anisotropic standard deviations of their own (a sigma file), is
drawn 300 times with normal noise of exactly those standard deviations in both systems (fixed
seed) and run through the program with --json (errors-in-both model, no rejection, --alpha
0.01). Over the draws:
- the empirical standard deviation of each of the 7 parameters lies within 15 % of the
  reported one (the root mean square of the reported sigma over the draws), and so does that
  of each coordinate of the two carried points: with 300 draws the empirical value itself
  scatters by about 4 % (1 / sqrt(2 x 300)), and the model is linearised;
- the global test (alpha 0.05) rejects in 2 % to 9 % of the draws;
- each test of a point (T_prio and T_post, alpha 0.01) flags points at a rate within the
  99.9 % band of a binomial of 3,000 trials with p = 0.01.
"""
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np
from scipy import stats

from checks import KELVO, check, finish
from rigorous import elementary

DRAWS = 300


def main():
    rng = np.random.default_rng(20261217)
    n, carried = 10, 2
    (r1, r2, r3), _ = elementary(0.001, -0.002, 0.4)
    truth_r = r3 @ r2 @ r1
    truth_m, truth_t = 1.00002, np.array([100.0, -50.0, 20.0])
    old_true = rng.uniform(-1, 1, (n + carried, 3)) * [500.0, 500.0, 30.0]
    old_true[n + 1] = [900.0, -700.0, 10.0]  # a carried point outside the network
    new_true = truth_m * (truth_r @ old_true.T).T + truth_t
    # Standard deviations in mm, different along each axis and from point to point.
    sigma_new = rng.uniform(3, 8, (n, 3)) * [1, 1, 2]
    sigma_old = rng.uniform(8, 20, (n + carried, 3)) * [1, 1, 1.5]

    folder = tempfile.mkdtemp(prefix="kelvo-montecarlo-")
    with open(os.path.join(folder, "site.sig"), "w") as f:
        for i in range(n):
            f.write(f"P{i} new {sigma_new[i][0]:.3f} {sigma_new[i][1]:.3f} {sigma_new[i][2]:.3f}\n")
        for i in range(n + carried):
            name = f"P{i}" if i < n else f"Q{i - n}"
            f.write(f"{name} old {sigma_old[i][0]:.3f} {sigma_old[i][1]:.3f} {sigma_old[i][2]:.3f}\n")
    sigma_new = np.round(sigma_new, 3) / 1000
    sigma_old = np.round(sigma_old, 3) / 1000

    draws = []
    for _ in range(DRAWS):
        new = new_true[:n] + rng.normal(0, 1, (n, 3)) * sigma_new
        old = old_true + rng.normal(0, 1, (n + carried, 3)) * sigma_old
        draws.append((new, old))

    def run(k):
        new, old = draws[k]
        base = os.path.join(folder, f"d{k}")
        with open(base + ".ACT", "w") as f:
            f.write("Monte Carlo\n1000\n*PREC 7\n")
            f.writelines(f"P{i} {p[0]:.7f} {p[1]:.7f} {p[2]:.7f}\n" for i, p in enumerate(new))
        with open(base + ".PAS", "w") as f:
            f.writelines(f"{'P' if i < n else 'Q'}{i if i < n else i - n} {p[0]:.7f} {p[1]:.7f} {p[2]:.7f}\n"
                         for i, p in enumerate(old))
        with open(base + ".nam", "w") as f:
            f.write(f"{base}\nACT\n{base}\nPAS\n")
        done = subprocess.run([KELVO, "--json", "--sigmas", os.path.join(folder, "site.sig"), "--alpha", "0.01",
                               base + ".nam"], capture_output=True, text=True)
        report = json.load(open(base + ".json")) if done.returncode == 0 else None
        for extension in ("ACT", "PAS", "nam", "KLV", "PUN", "COO", "json"):
            if os.path.exists(f"{base}.{extension}"):
                os.remove(f"{base}.{extension}")
        return done.returncode, report

    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        results = list(pool.map(run, range(DRAWS)))
    shutil.rmtree(folder)
    reports = [report for code, report in results if code == 0]
    check(len(reports) == DRAWS, f"every draw runs ({len(reports)} of {DRAWS})")
    if not reports:
        return finish("montecarlo.py")

    def signed_gon(value):
        return (value + 200.0) % 400.0 - 200.0

    keys = ["omega_gon", "phi_gon", "kappa_gon", "tx_m", "ty_m", "tz_m", "scale"]
    values = np.array([[signed_gon(r["parameters"][k]) if k.endswith("gon") else r["parameters"][k] for k in keys]
                       for r in reports])
    reported = np.array([[r["sigma"].get(k, np.nan) for k in keys] for r in reports])
    for j, key in enumerate(keys):
        empirical = values[:, j].std(ddof=1)
        stated = np.sqrt(np.mean(reported[:, j] ** 2))
        check(abs(empirical / stated - 1) <= 0.15, f"{key}: empirical sigma {empirical:.4g} against reported {stated:.4g}")
    for c in range(carried):
        positions = np.array([r["carried_points"][c]["new_m"] for r in reports])
        sigmas = np.array([r["carried_points"][c]["sigma_mm"] for r in reports]) / 1000
        for axis in range(3):
            empirical = positions[:, axis].std(ddof=1)
            stated = np.sqrt(np.mean(sigmas[:, axis] ** 2))
            check(abs(empirical / stated - 1) <= 0.15,
                  f"carried point Q{c} axis {axis}: empirical sigma {empirical * 1000:.4g} mm against reported {stated * 1000:.4g} mm")
    rejected = np.mean([not r["global_test"]["passed"] for r in reports])
    check(0.02 <= rejected <= 0.09, f"the global test rejects {rejected:.3f} of the draws at alpha 0.05")
    trials = n * len(reports)
    low, high = stats.binom.ppf(0.0005, trials, 0.01), stats.binom.ppf(0.9995, trials, 0.01)
    for key in ("significant_prio", "significant_post"):
        flagged = sum(bool(p["test"].get(key)) for r in reports for p in r["common_points"])
        check(low <= flagged <= high, f"{key}: {flagged} of {trials} flagged at alpha 0.01 (band {low:.0f} to {high:.0f})")
    return finish("montecarlo.py")


if __name__ == "__main__":
    sys.exit(main())
