#!/usr/bin/env python3
"""The weighted statistics of the projection-frame examples against an independent computation.

Run by CTest: frames.py KELVO SOURCE_DIR. For each of examples/duv, sphe and rs2k, run with
--sigma-new 5,10 --sigma-old 15 --json: the run must succeed, and every statistic of its
report must equal rigorous.py evaluated at the report's parameters, with the covariances of
the Cartesian coordinates of the estimation carried from the files' x, y, h by derivatives
taken at each point. The derivatives come from the program's conversion alone, probed from
outside: a second run whose active and passive files hold every common point and its copies
moved by 0.5 m along x, y and h gives their Cartesian positions (the report's new_m and old_m),
and central differences of those are the derivatives (their error, of the order of
(0.5 m / earth radius)^2 and of the rounding of kilometre coordinates over 1 m, some 1e-12,
is far below the tolerances).
"""
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np

from checks import KELVO, check, finish
from rigorous import figures, solution_of

SOURCE = sys.argv[2] if len(sys.argv) > 2 else "."
STEP = 0.5


def records(path):
    """The point records of an input file: name -> (x, y, h), and the file's frame keyword."""
    points, keyword = {}, None
    for line in open(path, encoding="latin-1"):
        fields = line.split("%")[0].split()
        if not fields:
            continue
        if fields[0].startswith("*"):
            keyword = keyword or (fields[0] if fields[0] != "*PREC" else None)
            continue
        if len(fields) >= 4:
            try:
                points.setdefault(fields[0], tuple(float(v) for v in fields[1:4]))
            except ValueError:
                pass
    return points, keyword


def probe(folder, keyword_new, keyword_old, new, old):
    """The Cartesian positions of each point and of its moved copies: name -> (7, 3) for both
    systems, rows: the point, then +x, -x, +y, -y, +h, -h."""
    def moved(c):
        rows = [c]
        for k in range(3):
            for sign in (1, -1):
                d = list(c)
                d[k] += sign * STEP
                rows.append(tuple(d))
        return rows

    def lines(points):
        out = []
        for name, c in points.items():
            for j, d in enumerate(moved(c)):
                out.append(f"{name}_{j} {d[0]:.4f} {d[1]:.4f} {d[2]:.4f}\n")
        return "".join(out)

    with open(os.path.join(folder, "probe.ACT"), "w") as f:
        f.write(f"probe\n1000\n{keyword_new}\n*PREC 7\n" + lines(new))
    with open(os.path.join(folder, "probe.PAS"), "w") as f:
        f.write(f"{keyword_old}\n" + lines(old))
    with open(os.path.join(folder, "probe.nam"), "w") as f:
        f.write(f"{folder}/probe\nACT\n{folder}/probe\nPAS\n")
    done = subprocess.run([KELVO, "--json", os.path.join(folder, "probe.nam")], capture_output=True, text=True)
    check(done.returncode == 0, f"the probe runs: {done.stderr}")
    report = __import__("json").load(open(os.path.join(folder, "probe.json")))
    positions = {p["name"]: (np.array(p["new_m"]), np.array(p["old_m"])) for p in report["common_points"]}
    out = {}
    for name in new:
        rows = [positions[f"{name}_{j}"] for j in range(7)]
        out[name] = (np.array([r[0] for r in rows]), np.array([r[1] for r in rows]))
    return out


def jacobian(rows):
    """d(Cartesian) / d(x, y, h) from the probe's rows, central differences."""
    return np.column_stack([(rows[1 + 2 * k] - rows[2 + 2 * k]) / (2 * STEP) for k in range(3)])


def main():
    sigma_new = np.diag([0.005, 0.005, 0.010]) ** 2
    sigma_old = np.diag([0.015, 0.015, 0.015]) ** 2
    for example in ("duv", "sphe", "rs2k"):
        folder = tempfile.mkdtemp(prefix=f"kelvo-frames-{example}-")
        for name in ("site.ACT", "site.PAS"):
            shutil.copy(os.path.join(SOURCE, "examples", example, name), folder)
        with open(os.path.join(folder, "project.nam"), "w") as f:
            f.write(f"{folder}/site\nACT\n{folder}/site\nPAS\n")
        done = subprocess.run([KELVO, "--json", "--sigma-new", "5,10", "--sigma-old", "15",
                               os.path.join(folder, "project.nam")], capture_output=True, text=True)
        check(done.returncode == 0, f"{example}: the weighted run succeeds ({done.returncode}: {done.stderr.strip()})")
        if done.returncode != 0:
            continue
        report = __import__("json").load(open(os.path.join(folder, "site.json")))
        new_points, keyword_new = records(os.path.join(folder, "site.ACT"))
        old_points, keyword_old = records(os.path.join(folder, "site.PAS"))
        accepted = [p for p in report["common_points"] if p["status"] == "accepted"]
        names = [p["name"] for p in accepted]
        probes = probe(folder, keyword_new, keyword_old or keyword_new,
                       {n: new_points[n] for n in names}, {n: old_points[n] for n in names})
        new = np.array([p["new_m"] for p in accepted])
        old = np.array([p["old_m"] for p in accepted])
        # The probe reads the same coordinates into the same frames: the same positions.
        for name, X, x in zip(names, new, old):
            check(np.abs(probes[name][0][0] - X).max() < 1e-6 and np.abs(probes[name][1][0] - x).max() < 1e-6,
                  f"{example} {name}: the probe's positions are the run's")
        cov_new = np.array([jacobian(probes[n][0]) @ sigma_new @ jacobian(probes[n][0]).T for n in names])
        cov_old = np.array([jacobian(probes[n][1]) @ sigma_old @ jacobian(probes[n][1]).T for n in names])
        ref = figures(old, new, cov_new, cov_old, *solution_of(report), not report["scale_fixed"])
        # Relative 1e-8 on the standard deviations and test statistics: the derivatives of
        # both sides come from differences over other steps (1 m and 0.5 m) of the same
        # conversion.
        s = report["sigma"]
        gon = np.pi / 200
        sigma = [s["omega_gon"] * gon, s["phi_gon"] * gon, s["kappa_gon"] * gon, s["tx_m"], s["ty_m"], s["tz_m"]]
        sigma += [s["scale"]] if "scale" in s else []
        check(np.allclose(sigma, ref["sigma"], rtol=1e-8, atol=0), f"{example}: standard deviations {sigma} against {ref['sigma']}")
        g = report["global_test"]
        check(abs(g["statistic"] - ref["omega"]) <= 1e-8 * ref["omega"], f"{example}: global statistic {g['statistic']} against {ref['omega']}")
        for point, want in zip(accepted, ref["points"]):
            for key in ("t_prio", "t_post"):
                check(abs(point["test"][key] - want[key]) <= 1e-8 * want[key],
                      f"{example} {point['name']}: {key} {point['test'][key]} against {want[key]}")
            check(np.abs(np.array(point["redundancy_numbers"]) - want["redundancy_new"]).max() < 1e-8,
                  f"{example} {point['name']}: redundancy numbers")
            check(np.abs(np.array(point["standardized_residuals"]) - want["standardized"]).max() < 1e-8,
                  f"{example} {point['name']}: standardized residuals")
        shutil.rmtree(folder)
    return finish("frames.py")


if __name__ == "__main__":
    sys.exit(main())
