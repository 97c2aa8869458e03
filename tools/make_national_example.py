#!/usr/bin/env python3
"""Writes the example in national coordinate reference systems, examples/national/.

A town network of 12 common points and 3 points to carry over, about 5 km across near
Karlsruhe:
  old.csv  the old coordinates, DHDN / 3-degree Gauss-Kruger zone 3 (EPSG:31467) easting and
           northing with heights on Bessel's ellipsoid, as field software exports them
           (comma separated);
  new.csv  a GNSS campaign in ETRS89 / UTM zone 32N (EPSG:25832) with ellipsoidal heights, as
           a spreadsheet in a country of decimal commas saves it (semicolons, UTF-8 with a
           byte-order mark, CRLF), with the standard deviations of two points measured from
           pillars (splan, sheight in millimetres).
The true positions are drawn in ETRS89; PROJ's cct carries them into DHDN through the inverse
of EPSG:1776 ("DHDN to ETRS89 (2)", its position vector parameters as PROJ's database gives
them) and projects both sets. Noise of 3 mm in plan and 6 mm in height is added to the new
coordinates, 5 mm and 10 mm to the old ones, and one old point (KA107) is 8 cm off in its
easting, which the tolerance of 5 cm rejects.

Usage, from the repository root: tools/make_national_example.py (deterministic: the same
files every time, given the same PROJ). The expected outputs are regenerated with
tools/update_expected_outputs.sh.
"""
import os
import random
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDER = os.path.join(ROOT, "examples", "national")

HELMERT = ("+proj=helmert +x=598.1 +y=73.7 +z=418.2 +rx=0.202 +ry=0.045 +rz=-2.455 +s=6.7 "
           "+convention=position_vector")
TO_UTM = ("+proj=pipeline +step +proj=axisswap +order=2,1 +step +proj=unitconvert +xy_in=deg "
          "+xy_out=rad +step +proj=utm +zone=32 +ellps=GRS80")
TO_GK = ("+proj=pipeline +step +proj=axisswap +order=2,1 +step +proj=unitconvert +xy_in=deg "
         "+xy_out=rad +step +proj=cart +ellps=GRS80 +step +inv " + HELMERT +
         " +step +inv +proj=cart +ellps=bessel +step +proj=tmerc +lat_0=0 +lon_0=9 +k=1 "
         "+x_0=3500000 +y_0=0 +ellps=bessel")


def cct(pipeline, points):
    text = "".join(f"{p[0]:.12f} {p[1]:.12f} {p[2]:.6f}\n" for p in points)
    out = subprocess.run(["cct", "-d", "6"] + pipeline.split(), input=text, capture_output=True,
                         text=True, check=True).stdout
    return [[float(v) for v in line.split()[:3]] for line in out.splitlines() if line.strip()]


def main():
    random.seed(1776)
    names = [f"KA{101 + i}" for i in range(12)] + ["N201", "N202", "N203"]
    truth = [(49.03 + random.uniform(-0.02, 0.02), 8.40 + random.uniform(-0.03, 0.03),
              random.uniform(112.0, 160.0)) for _ in names]
    utm = cct(TO_UTM, truth)
    gk = cct(TO_GK, truth)
    os.makedirs(FOLDER, exist_ok=True)

    def noisy(point, plan, height):
        return [point[0] + random.gauss(0, plan), point[1] + random.gauss(0, plan),
                point[2] + random.gauss(0, height)]

    pillars = {"KA103": ("1", "2"), "KA110": ("1", "2")}
    with open(os.path.join(FOLDER, "new.csv"), "w", encoding="utf-8-sig", newline="") as f:
        f.write("Name;E;N;H;splan;sheight\r\n")
        for name, point in zip(names[:12], utm[:12]):
            e, n, h = noisy(point, 0.003, 0.006)
            plan, height = pillars.get(name, ("", ""))
            f.write(f"{name};{e:.4f};{n:.4f};{h:.4f};{plan};{height}\r\n".replace(".", ","))
    with open(os.path.join(FOLDER, "old.csv"), "w", encoding="ascii", newline="") as f:
        f.write("Point,Easting,Northing,Height\n")
        for name, point in zip(names, gk):
            e, n, h = noisy(point, 0.005, 0.010)
            if name == "KA107":
                e += 0.080
            f.write(f"{name},{e:.4f},{n:.4f},{h:.4f}\n")
    print("examples/national: new.csv, old.csv")


if __name__ == "__main__":
    main()
