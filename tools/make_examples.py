#!/usr/bin/env python3
"""Writes the example projects under examples/: one per frame keyword.

Each project is a folder examples/<name>/ holding
  project.nam  the project file, with names relative to the repository root;
  site.ACT     the active file: the common points in the new system;
  site.PAS     the passive file: the common points and the points to carry over, old system.

The new-system coordinates are drawn in the site area around the origin of "ZCS"; the
old-system coordinates are their images under the inverse of a known small similarity, plus
millimetre noise. One common point of every project gets a planted error of several
centimetres in the passive file, and the tolerance rejects that point and no other one.
Besides, every active file has a point marked "!" (its passive namesake is then carried
over like a passive-only point) and a point without partner, and every passive file a point
marked "?" (neither paired nor carried over).

Usage, from the repository root: tools/make_examples.py   (deterministic: the same files
every time). The expected outputs are regenerated with tools/update_expected_outputs.sh.
"""

import math
import os
import random

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GON = math.pi / 200.0


def rotation(omega, phi, kappa):
    """R = R3(kappa) R2(phi) R1(omega), angles in radians."""
    c1, s1 = math.cos(omega), math.sin(omega)
    c2, s2 = math.cos(phi), math.sin(phi)
    c3, s3 = math.cos(kappa), math.sin(kappa)
    r1 = [[1, 0, 0], [0, c1, s1], [0, -s1, c1]]
    r2 = [[c2, 0, -s2], [0, 1, 0], [s2, 0, c2]]
    r3 = [[c3, s3, 0], [-s3, c3, 0], [0, 0, 1]]

    def mul(a, b):
        return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]

    return mul(r3, mul(r2, r1))


class Similarity:
    """X = centre + m R (x - centre) + t: the rotation acts about a point of the site."""

    def __init__(self, omega_mgon, phi_mgon, kappa_mgon, ppm, shift, centre):
        self.r = rotation(omega_mgon * 1e-3 * GON, phi_mgon * 1e-3 * GON, kappa_mgon * 1e-3 * GON)
        self.m = 1.0 + ppm * 1e-6
        self.t = shift
        self.c = centre

    def inverse(self, p):
        """The old-system position whose image is p."""
        d = [p[i] - self.c[i] - self.t[i] for i in range(3)]
        # R is orthogonal: its inverse is its transpose.
        return [self.c[i] + sum(self.r[k][i] * d[k] for k in range(3)) / self.m for i in range(3)]


def coordinates(p):
    return "%11.4f %11.4f %9.4f" % tuple(p)


# A few things a surveyor notes about a mark: (description comment, tag block, remark).
MARKS = [
    ("", "$1.55 12 pillar", "% forced centring"),
    ("% bolt in the retaining wall", "", ""),
    ("", "", "% checked 2026-03"),
    ("# concrete block, cap painted red", "$0.0 3 block", ""),
    ("", "$ 7 nail", ""),
    ("", "", ""),
    ("% roof of the control building", "$2.10 12 pillar", "% mast"),
    ("", "", ""),
]


def write_project(example):
    name = example["name"]
    folder = os.path.join(ROOT, "examples", name)
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(example["seed"])
    sim = Similarity(*example["similarity"], centre=example["centre"])
    (x0, x1), (y0, y1), (z0, z1) = example["area"]

    def draw():
        return [rng.uniform(x0, x1), rng.uniform(y0, y1), rng.uniform(z0, z1)]

    noise_old = example.get("noise_old", (0.0015, 0.0015, 0.0020))

    def noisy(p, sigma=noise_old):
        return [p[i] + rng.gauss(0.0, sigma[i]) for i in range(3)]

    prefix = example["prefix"]
    common = ["%s%d" % (prefix, 101 + i) for i in range(example["common"])]
    new = {n: draw() for n in common}
    old = {n: noisy(sim.inverse(p)) for n, p in new.items()}
    outlier = common[example["outlier"]]
    old[outlier] = [old[outlier][i] + example["error"][i] for i in range(3)]
    if "noise_new" in example:
        # New coordinates with errors of their own (GNSS-like), the exact ones drawn above.
        new = {n: noisy(p, example["noise_new"]) for n, p in new.items()}
    if "suspect" in example:
        # An error below the tolerance, for the test of a point to find.
        suspect = common[example["suspect"]]
        old[suspect] = [old[suspect][i] + example["suspect_error"][i] for i in range(3)]

    # The "!" point: known in both systems, kept out of the estimation by its mark.
    marked = "%s%d" % (prefix, 101 + example["common"])
    new[marked] = draw()
    old[marked] = noisy(sim.inverse(new[marked]))
    # A new point surveyed in the new system only.
    lonely = "%s%d" % (prefix, 151)
    new[lonely] = draw()
    # Points of the old system to carry over, one of them doubtful ("?").
    carried = ["%s%d" % (example["passive_prefix"], 201 + i) for i in range(example["carried"])]
    for n in carried:
        old[n] = sim.inverse(draw())
    doubtful = carried[-1]

    keyword = example["keyword"]
    active = ["%% %s" % line for line in example["preamble"]]
    active += ["%% Records: name, %s, then an optional tag ($ value number text) and remark." %
               example["columns"]]
    active += [example["title"], example["tolerance_line"], "% frame and precision"]
    active += [keyword] + example.get("more_keywords", [])
    active += [""]
    for i, n in enumerate(common + [marked, lonely]):
        comment, tag, remark = MARKS[i % len(MARKS)]
        if n == marked:
            comment, tag, remark = ("% " + example["marked_reason"], "", "")
            mark = "!"
        else:
            mark = ""
        if n == lonely:
            comment = "% new point, not in the old network"
            tag, remark = "$0.0 5 nail", ""
        if comment:
            active.append(comment)
        record = "%-8s %s" % (mark + n, coordinates(new[n]))
        for extra in (tag, remark):
            if extra:
                record += "  " + extra
        active.append(record.rstrip())
        if i == len(common) // 2:
            active.append("")
    passive = [keyword] if example["passive_keyword"] else []
    passive += ["%% %s" % line for line in example["passive_preamble"]]
    order = common[:]
    rng.shuffle(order)
    for i, n in enumerate(order + [marked] + carried):
        mark = "?" if n == doubtful else ""
        if n == carried[0]:
            passive.append("")
            passive.append("# points to carry into the new system")
        if n == doubtful:
            passive.append("% " + example["doubtful_reason"])
        record = "%-8s %s" % (mark + n, coordinates(old[n]))
        if n in carried and n != doubtful:
            record += "  $ 9 " + example["carried_tag"]
        passive.append(record)

    with open(os.path.join(folder, "site.ACT"), "w", newline="\n") as out:
        out.write("\n".join(active) + "\n")
    with open(os.path.join(folder, "site.PAS"), "w", newline="\n") as out:
        out.write("\n".join(passive) + "\n")
    if "sigma_lines" in example:
        with open(os.path.join(folder, "site.sig"), "w", newline="\n") as out:
            out.write("\n".join(example["sigma_lines"]) + "\n")
    stem = "examples/%s/site" % name
    with open(os.path.join(folder, "project.nam"), "w", newline="\n") as out:
        out.write("%s\nACT\n%s\nPAS\n" % (stem, stem))
    return outlier


PROJECTS = [
    {
        "name": "oloc", "seed": 1101, "keyword": "*OLOC", "passive_keyword": False,
        "title": "ZCS site - control network, local frame, 2026 against 1998",
        "preamble": ["Control network of the ZCS site, local x, y, z frame.",
                     "New system: GNSS and total station campaign of 2026."],
        "passive_preamble": ["Old system: network adjustment of 1998."],
        "tolerance_line": "0.025", "columns": "x, y, z in metres",
        "more_keywords": ["*PREC 5"],
        "prefix": "PF", "passive_prefix": "PN", "common": 14, "outlier": 5, "carried": 5,
        "area": ((800.0, 3600.0), (900.0, 4200.0), (430.0, 520.0)),
        "centre": (2000.0, 2500.0, 460.0),
        "similarity": (2.4, -1.7, 6.3, 4.2, (0.412, -0.873, 0.156)),
        "error": (0.043, -0.029, 0.051),
        "marked_reason": "PF115 hit by a digger in May, kept out",
        "doubtful_reason": "PN205 found tilted, to be checked",
        "carried_tag": "bolt",
    },
    {
        "name": "duv", "seed": 2202, "keyword": "*DUV", "passive_keyword": True,
        "title": "ZCS site - tunnel portal network, x y h with the 1985 geoid",
        "preamble": ["Portal network, plane coordinates and heights above the 1985 geoid."],
        "passive_preamble": ["Old system: construction network of the first stage."],
        "tolerance_line": "0.030", "columns": "x, y, h in metres",
        "more_keywords": ["*PREC 4"],
        "prefix": "T", "passive_prefix": "TP", "common": 18, "outlier": 11, "carried": 4,
        "area": ((-2500.0, 5000.0), (800.0, 9500.0), (400.0, 520.0)),
        "centre": (2000.0, 2097.79265, 450.0),
        "similarity": (-1.1, 3.2, -4.8, -2.6, (0.238, 0.117, -0.094)),
        "error": (-0.061, 0.038, 0.022),
        "marked_reason": "T119 disturbed by the site fence works",
        "doubtful_reason": "TP204 not found in the field",
        "carried_tag": "portal",
    },
    {
        "name": "sphe", "seed": 3303, "keyword": "*SPHE", "passive_keyword": True,
        "title": "ZCS site - survey of the ring, x y h with sphere heights, fixed scale",
        "preamble": ["Ring survey, plane coordinates and heights above the sphere.",
                     "The scale factor is held at 1 (text after the tolerance)."],
        "passive_preamble": ["Old system: ring survey of 2011."],
        "tolerance_line": "0.025  fixed scale", "columns": "x, y, h in metres",
        "prefix": "R", "passive_prefix": "RP", "common": 12, "outlier": 2, "carried": 4,
        "area": ((-1500.0, 4500.0), (600.0, 7000.0), (410.0, 480.0)),
        "centre": (2000.0, 2097.79265, 440.0),
        "similarity": (1.3, 0.9, -2.2, 0.0, (-0.311, 0.205, 0.148)),
        "error": (0.018, 0.052, -0.036),
        "marked_reason": "R113 shaft cover replaced, kept out",
        "doubtful_reason": "RP204 doubtful identification",
        "carried_tag": "shaft",
    },
    {
        "name": "rs2k", "seed": 4404, "keyword": "*RS2K", "passive_keyword": True,
        "title": "ZCS site - area network, x y h with the 2000 grid geoid",
        "preamble": ["Area network, plane coordinates and heights above the 2000 grid geoid.",
                     "All points lie inside the geoid grid."],
        "passive_preamble": ["Old system: area network of 2005."],
        "tolerance_line": "0.030", "columns": "x, y, h in metres",
        "prefix": "A", "passive_prefix": "AP", "common": 22, "outlier": 17, "carried": 5,
        "area": ((-3500.0, 5200.0), (700.0, 10500.0), (390.0, 560.0)),
        "centre": (2000.0, 2097.79265, 450.0),
        "similarity": (-2.7, -1.9, 3.6, 5.1, (0.527, -0.342, 0.081)),
        "error": (-0.035, -0.048, 0.064),
        "marked_reason": "A123 pillar leaning after the storm, kept out",
        "doubtful_reason": "AP205 only one set of observations",
        "carried_tag": "pillar",
    },
    {
        # Run with --sigma-new 5,10 --sigma-old 15 --sigmas examples/weighted/site.sig.
        "name": "weighted", "seed": 5505, "keyword": "*OLOC", "passive_keyword": False,
        "title": "ZCS site - GNSS densification against the 1987 network, weighted",
        "preamble": ["GNSS densification of 2026: 5 mm in plan, 10 mm in height.",
                     "Old system: the 1987 network, about 15 mm; see site.sig for exceptions."],
        "passive_preamble": ["Old system: network of 1987, adjusted with its traverses."],
        "tolerance_line": "0.080", "columns": "x, y, z in metres",
        "more_keywords": ["*PREC 4"],
        "prefix": "G", "passive_prefix": "GN", "common": 16, "outlier": 9, "carried": 6,
        "area": ((500.0, 4500.0), (600.0, 4300.0), (420.0, 540.0)),
        "centre": (2500.0, 2400.0, 480.0),
        "similarity": (3.1, -2.4, 18.6, 11.3, (1.284, -0.652, 0.318)),
        "error": (0.112, -0.086, 0.094),
        "noise_old": (0.015, 0.015, 0.015),
        "noise_new": (0.005, 0.005, 0.010),
        "suspect": 3, "suspect_error": (0.046, 0.038, -0.030),
        "sigma_lines": [
            "% Per-point standard deviations in millimetres: NAME new|old SX SY SZ, or",
            "% NAME new|old SPLAN SHEIGHT; the defaults come from the command line.",
            "% G106 and G111 were observed with a total station from pillars:",
            "G106 new 2 3",
            "G111 new 2 3",
            "# GN203 comes from a traverse of 1987 that was never closed:",
            "GN203 old 40 40 60",
        ],
        "marked_reason": "G117 antenna height not recorded, kept out",
        "doubtful_reason": "GN206 identification uncertain",
        "carried_tag": "boundary",
    },
]


def main():
    for example in PROJECTS:
        outlier = write_project(example)
        print("examples/%s: planted error on %s" % (example["name"], outlier))


if __name__ == "__main__":
    main()
