#!/usr/bin/env python3
"""The residual distribution of kelvo (--distribute) against an independent computation.

Run by CTest: distribution.py KELVO. Writes a small project (8 common points over 600 m, one of
them rejected by the tolerance, 6 points to carry over, one of them at the old coordinates of
a common point), runs the program with --json and each method, and checks with numpy:
- inverse-distance weighting (K = 2 and K = 3) and Hardy's multiquadric (C = 0 and C = 50 m)
  computed here from the report's residuals and positions of the accepted common points: the
  corrections in the report and the coordinates of the distributed file (.CDR) against the
  coordinates file (.COO) plus the reference corrections;
- exactness: the carried point at a common point's place takes its residual; every accepted
  common point ends at its new coordinates;
- symmetry: the whole site turned by 37 gon about the vertical in both systems leaves the
  lengths of the corrections unchanged.
Tolerances are stated at each check.
"""
import json
import math
import os
import subprocess
import sys
import tempfile

import numpy as np

from checks import KELVO, check, finish


def turn(points, gon):
    a = gon * math.pi / 200
    r = np.array([[math.cos(a), -math.sin(a), 0], [math.sin(a), math.cos(a), 0], [0, 0, 1]])
    return points @ r.T


def write_project(folder, name, new, old, carried):
    def records(points, prefix):
        return "".join(f"{prefix}{i} {p[0]:.6f} {p[1]:.6f} {p[2]:.6f}\n" for i, p in enumerate(points))
    with open(os.path.join(folder, name + ".ACT"), "w") as f:
        f.write(f"{name}\n0.060\n*PREC 6\n" + records(new, "C"))
    with open(os.path.join(folder, name + ".PAS"), "w") as f:
        f.write(records(old, "C") + records(carried, "Q"))
    project = os.path.join(folder, name + ".nam")
    with open(project, "w") as f:
        f.write(f"{folder}/{name}\nACT\n{folder}/{name}\nPAS\n")
    return project


def run(project, method):
    done = subprocess.run([KELVO, "--json", "--distribute", method, project], capture_output=True, text=True)
    stem = project[:-3]
    if done.returncode != 0:
        return done.returncode, None, None, None
    report = json.load(open(stem + "json"))

    def table(extension):
        rows = {}
        for line in open(stem + extension, encoding="latin-1"):
            fields = line.split()
            if len(fields) >= 8:
                rows[fields[0]] = np.array([float(v) for v in fields[1:4]] + [float(v) for v in fields[5:8]])
        return rows
    return done.returncode, report, table("COO"), table("CDR")


def reference(report, method):
    """Corrections at the carried points from the accepted common points' residuals."""
    nodes = [p for p in report["common_points"] if p["status"] == "accepted"]
    xy = np.array([p["old_in_new_m"][:2] for p in nodes])
    r = -np.array([p["residual_mm"] for p in nodes]) / 1000  # X - H(x)
    name, _, parameter = method.partition(":")
    targets = np.array([p["new_m"][:2] for p in report["carried_points"]])
    if name == "idw":
        k = float(parameter or 2)
        out = []
        for t in targets:
            d = np.hypot(*(xy - t).T)
            if (d == 0).any():
                out.append(r[d == 0].mean(axis=0))
            else:
                w = d ** -k
                out.append(w @ r / w.sum())
        return np.array(out), r, xy
    c = float(parameter or 0)
    phi = lambda d: np.sqrt(d ** 2 + c ** 2)
    a = np.linalg.solve(phi(np.hypot(*(xy[:, None, :] - xy[None, :, :]).transpose(2, 0, 1))), r)
    return np.array([phi(np.hypot(*(xy - t).T)) @ a for t in targets]), r, xy


def main():
    folder = tempfile.mkdtemp(prefix="kelvo-distribution-")
    rng = np.random.default_rng(11)
    old = np.column_stack([rng.uniform(0, 600, 8), rng.uniform(0, 600, 8), rng.uniform(400, 420, 8)])
    a = 0.3
    rot = np.array([[math.cos(a), -math.sin(a), 0], [math.sin(a), math.cos(a), 0], [0, 0, 1]])
    new = (old @ rot.T) * 1.00001 + [1000, 2000, 5]
    new += rng.normal(0, 0.008, new.shape)  # local misfit of centimetres
    new[5] += [0.15, 0.0, 0.0]  # beyond the tolerance of 60 mm
    old = np.round(old, 6)
    new = np.round(new, 6)
    carried = np.vstack([np.column_stack([rng.uniform(-100, 700, 5), rng.uniform(-100, 700, 5),
                                          rng.uniform(400, 420, 5)]), old[2]])
    carried = np.round(carried, 6)
    project = write_project(folder, "site", new, old, carried)
    lengths = {}
    for method in ("idw", "idw:3", "multiquadric", "multiquadric:50"):
        code, report, coo, cdr = run(project, method)
        check(code == 0, f"{method}: run")
        if code != 0:
            continue
        check(report["distribution"]["method"] == method.partition(":")[0] and
              report["distribution"]["nodes"] == 7, f"{method}: distribution member {report['distribution']}")
        want, r, _ = reference(report, method)
        got = np.array([p["correction_mm"] for p in report["carried_points"]]) / 1000
        # The program's nodes are H(x) and X as the coordinates file converts them (the same
        # numbers for *OLOC) and its multiquadric solves the same system: 1e-9 m.
        check(np.abs(got - want).max() < 1e-9, f"{method}: corrections against the reference ({np.abs(got - want).max():.3g} m)")
        # The distributed file: the coordinates file's positions plus the corrections,
        # rounded to 5 decimals each (1.1e-5 m), and the corrections in millimetres (2 decimals).
        for i, point in enumerate(report["carried_points"]):
            name = point["name"]
            check(np.abs(cdr[name][:3] - (coo[name][:3] + want[i])).max() <= 1.1e-5,
                  f"{method} {name}: CDR position {cdr[name][:3]} against {coo[name][:3] + want[i]}")
            check(np.abs(cdr[name][3:] - want[i] * 1000).max() <= 0.0051, f"{method} {name}: CDR corrections")
        # Exactness: Q5 lies at C2's old place and takes C2's residual (1e-9 m); each accepted
        # common point ends at its new coordinates (the active file's, rounded to 5 decimals).
        check(np.abs(got[5] - r[[p["name"] for p in report["common_points"] if p["status"] == "accepted"].index("C2")]).max() < 1e-9,
              f"{method}: the carried point at C2's place takes C2's residual")
        for p in report["common_points"]:
            if p["status"] == "accepted":
                check(np.abs(cdr[p["name"]][:3] - new[int(p["name"][1:])]).max() <= 0.5e-5 + 1e-9,
                      f"{method} {p['name']}: ends at its new coordinates")
        rejected = [p for p in report["common_points"] if p["status"] == "rejected"]
        check(len(rejected) == 1 and rejected[0]["name"] == "C5", f"{method}: C5 rejected")
        lengths[method] = np.array([p["correction_length_mm"] for p in report["carried_points"]])

    # The site turned by 37 gon in both systems: the same corrections' lengths, within 5e-3 mm:
    # the turned inputs are rounded to 1 um again, which moves each residual by about 1 um.
    turned = write_project(folder, "turned", turn(new, 37), turn(old, 37), turn(carried, 37))
    for method, before in lengths.items():
        code, report, _, _ = run(turned, method)
        check(code == 0, f"{method}: turned run")
        if code == 0:
            after = np.array([p["correction_length_mm"] for p in report["carried_points"]])
            check(np.abs(after - before).max() < 5e-3, f"{method}: lengths unchanged by a turn ({np.abs(after - before).max():.3g} mm)")

    # Out of range: a bad option is a wrong command line.
    done = subprocess.run([KELVO, "--distribute", "idw:0", project], capture_output=True, text=True)
    check(done.returncode == 64, f"--distribute idw:0: exit code {done.returncode}")
    return finish("distribution.py")


if __name__ == "__main__":
    sys.exit(main())
