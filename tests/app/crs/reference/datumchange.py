#!/usr/bin/env python3
"""A change of datum through kelvo's coordinate reference systems against its published values.

Run by CTest: datumchange.py KELVO. The published Helmert transformation is EPSG:1776, "DHDN to
ETRS89 (2)" (position vector convention, from the EPSG dataset in PROJ's database, read here
with projinfo): tx 598.1 m, ty 73.7 m, tz 418.2 m, rx 0.202", ry 0.045", rz -2.455", s 6.7 ppm.
40 points spread over Germany (a seeded draw) are taken as ETRS89 latitude, longitude and
ellipsoidal height; PROJ's cct carries them through the inverse of that Helmert (geocentric,
as EPSG defines it, on GRS80 and Bessel 1841) into DHDN latitude, longitude and ellipsoidal
height, and 5 more to be carried over. Seeded noise is added to both sets, and kelvo runs them
from tables with --crs-new EPSG:4937 --crs-old EPSG:4314 and the noise's standard deviations.
Checked:
- the report against docs/report.schema.json, and its crs_new and crs_old against PROJ's
  PROJJSON schema (Debian's proj-data: /usr/share/proj/projjson.schema.json);
- with 5 mm in plan and in height, the seven parameters against the published ones within
  3 sigma of the report;
- the carried points: their coordinates in the coordinates file (degrees) against the
  noise-free ETRS89 ones within 4 sigma of the report, in metres on the ground;
- the same points in a projected CRS with heights above a geoid, WGS 84 / UTM zone 32N with
  EGM96 heights (EPSG:32632+5773; the grid egm96_15 of Debian's proj-data, applied here by cct
  on its own), give the same parameters within 3 sigma and their carried points' easting,
  northing and height within 4 sigma;
- a Monte Carlo simulation of the same model with 2 mm in plan and 10 mm in height (so that
  horizontal and vertical standard deviations differ clearly): over 60 draws of the noise the
  spread of the seven parameters and of the carried points' coordinates (east, north, up in
  metres) against the sigmas that the report gives them with --apriori-variance (within 30 %:
  the spread of 60 draws is itself known to about 9 %), and the mean of sigma0^2 of the global
  test against 1 (within 10 %; its own spread over the draws is about 2 %). Standard
  deviations taken along geocentric X, Y, Z instead of east, north and up fail them.
"""
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

import jsonschema
import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "estimation", "reference"))
from checks import KELVO, check, finish  # noqa: E402

COMMON = 40
CARRIED = 5
GRS80 = (6378137.0, 1 / 298.257222101)
ARCSECOND = math.pi / 180 / 3600


def published():
    """EPSG:1776's parameters as PROJ's database gives them."""
    text = subprocess.run(["projinfo", "-k", "operation", "EPSG:1776", "-o", "PROJ", "-q",
                           "--single-line"], capture_output=True, text=True, check=True).stdout
    step = next(s for s in text.split("+step") if "+proj=helmert" in s)
    values = dict(re.findall(r"\+(\w+)=(\S+)", step))
    check(values["convention"] == "position_vector", "EPSG:1776 is in the position vector convention")
    return {k: float(values[k]) for k in ("x", "y", "z", "rx", "ry", "rz", "s")}


def cct(pipeline, points):
    text = "".join(" ".join(f"{v:.12f}" for v in p) + "\n" for p in points)
    out = subprocess.run(["cct", "-d", "12"] + pipeline.split(), input=text, capture_output=True,
                         text=True, check=True).stdout
    return np.array([[float(v) for v in line.split()[:3]] for line in out.splitlines() if line.strip()])


def radii(latitude_deg, a=GRS80[0], f=GRS80[1]):
    """Metres per degree east and north."""
    e2 = f * (2 - f)
    s = math.sin(math.radians(latitude_deg))
    w = math.sqrt(1 - e2 * s * s)
    return (a / w * math.cos(math.radians(latitude_deg)) * math.pi / 180,
            a * (1 - e2) / w ** 3 * math.pi / 180)


def ground_offset(coordinates, truth):
    """Longitude, latitude, height less the true latitude, longitude, height: metres east,
    north and up."""
    east, north = radii(truth[0])
    return [(coordinates[0] - truth[1]) * east, (coordinates[1] - truth[0]) * north,
            coordinates[2] - truth[2]]


def noisy_geographic(points, rng, plan_mm, height_mm):
    """Latitude, longitude, height with these standard deviations in plan and height."""
    out = points.copy()
    for p in out:
        east, north = radii(p[0])
        p[0] += rng.normal(0, plan_mm / 1000) / north
        p[1] += rng.normal(0, plan_mm / 1000) / east
        p[2] += rng.normal(0, height_mm / 1000)
    return out


def table(path, header, rows, names):
    with open(path, "w") as f:
        f.write(";".join(header) + "\n")
        for name, row in zip(names, rows):
            f.write(name + ";" + ";".join(f"{v:.11f}".replace(".", ",") for v in row) + "\n")


def run(folder, new_crs, old_crs, sigmas, extra=()):
    command = [KELVO, "--new", os.path.join(folder, "new.csv"), "--old",
               os.path.join(folder, "old.csv"), "--crs-new", new_crs, "--crs-old", old_crs,
               "--tolerance", "0.1", "--sigma-new", sigmas, "--sigma-old", sigmas,
               "--decimals", "7", "--json", *extra]
    done = subprocess.run(command, capture_output=True, text=True)
    check(done.returncode == 0, f"kelvo {new_crs} {old_crs} ends with 0: {done.stdout}{done.stderr}")
    with open(os.path.join(folder, "new.json")) as f:
        report = json.load(f)
    coordinates = {}
    with open(os.path.join(folder, "new.COO"), encoding="latin-1") as f:
        for line in f:
            fields = line.split()
            if fields:
                coordinates[fields[0]] = [float(v) for v in fields[1:4]]
    return report, coordinates


def signed_gon(value):
    return value - 400 if value > 200 else value


def estimated(report):
    """The parameters as published ones: metres, position vector arc-seconds, ppm."""
    p, s = report["parameters"], report["sigma"]
    gon = math.pi / 200 / ARCSECOND
    # kelvo's rotation is the coordinate frame one (its PROJ string): the published position
    # vector angles are its negatives.
    values = {"x": p["tx_m"], "y": p["ty_m"], "z": p["tz_m"],
              "rx": -signed_gon(p["omega_gon"]) * gon, "ry": -signed_gon(p["phi_gon"]) * gon,
              "rz": -signed_gon(p["kappa_gon"]) * gon, "s": (p["scale"] - 1) * 1e6}
    sigmas = {"x": s["tx_m"], "y": s["ty_m"], "z": s["tz_m"], "rx": s["omega_gon"] * gon,
              "ry": s["phi_gon"] * gon, "rz": s["kappa_gon"] * gon, "s": s["scale"] * 1e6}
    return values, sigmas


def main():
    for program in ("cct", "projinfo"):
        check(shutil.which(program) is not None, f"{program} (proj-bin) is installed")
    helmert = published()
    inverse = ("+proj=helmert +convention=position_vector " +
               " ".join(f"+{k}={v!r}" for k, v in helmert.items()))
    to_dhdn = ("+proj=pipeline +step +proj=axisswap +order=2,1 +step +proj=unitconvert "
               "+xy_in=deg +xy_out=rad +step +proj=cart +ellps=GRS80 +step +inv " + inverse +
               " +step +inv +proj=cart +ellps=bessel +step +proj=unitconvert +xy_in=rad "
               "+xy_out=deg +step +proj=axisswap +order=2,1")
    to_utm = ("+proj=pipeline +step +proj=axisswap +order=2,1 +step +proj=unitconvert "
              "+xy_in=deg +xy_out=rad +step +inv +proj=vgridshift +grids=egm96_15.gtx "
              "+multiplier=1 +step +proj=utm +zone=32 +ellps=WGS84")

    rng = np.random.default_rng(1776)
    count = COMMON + CARRIED
    etrs = np.column_stack([rng.uniform(47.6, 54.6, count), rng.uniform(6.2, 14.8, count),
                            rng.uniform(20.0, 1500.0, count)])
    dhdn = cct(to_dhdn, etrs)
    utm = cct(to_utm, etrs)
    names = [f"D{i:03d}" for i in range(count)]

    with tempfile.TemporaryDirectory() as folder:
        table(os.path.join(folder, "old.csv"), ["name", "lat", "lon", "h"],
              noisy_geographic(dhdn, rng, 5, 5), names)
        new_noisy = noisy_geographic(etrs[:COMMON], rng, 5, 5)
        table(os.path.join(folder, "new.csv"), ["name", "lat", "lon", "h"], new_noisy,
              names[:COMMON])
        report, coordinates = run(folder, "EPSG:4937", "EPSG:4314", "5,5")
        check(report["transformation"]["frame"] == "geocentric", "a national change of datum is geocentric")
        check(report["crs_new"]["name"] == "ETRS89" and report["crs_old"]["name"] == "DHDN",
              "the report gives both CRSs as PROJJSON")
        source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..")
        with open(os.path.join(source, "docs", "report.schema.json")) as f:
            jsonschema.validate(report, json.load(f))
        with open("/usr/share/proj/projjson.schema.json") as f:
            projjson = json.load(f)
        for member in ("crs_new", "crs_old"):
            jsonschema.validate(report[member], projjson)
        values, sigmas = estimated(report)
        for k, v in helmert.items():
            check(abs(values[k] - v) <= 3 * sigmas[k],
                  f"geographic: {k} = {values[k]:.6f} against the published {v} (sigma {sigmas[k]:.2e})")
        for point in report["carried_points"]:
            off = ground_offset(coordinates[point["name"]], etrs[names.index(point["name"])])
            for c in range(3):
                check(abs(off[c]) * 1000 <= 4 * point["sigma_mm"][c],
                      f"geographic: carried {point['name']} coordinate {c} off by {off[c] * 1000:.2f} mm "
                      f"(sigma {point['sigma_mm'][c]:.2f} mm)")

        # The same set, the new points in a projected CRS with heights above the EGM96 geoid.
        east_north = cct(to_utm, new_noisy)
        table(os.path.join(folder, "new.csv"), ["name", "e", "n", "h"], east_north, names[:COMMON])
        report, coordinates = run(folder, "EPSG:32632+5773", "EPSG:4314", "5,5")
        values, sigmas = estimated(report)
        for k, v in helmert.items():
            check(abs(values[k] - v) <= 3 * sigmas[k],
                  f"projected: {k} = {values[k]:.6f} against the published {v} (sigma {sigmas[k]:.2e})")
        for point in report["carried_points"]:
            i = names.index(point["name"])
            off = np.array(coordinates[point["name"]]) - utm[i]
            for c in range(3):
                check(abs(off[c]) * 1000 <= 4 * point["sigma_mm"][c],
                      f"projected: carried {point['name']} coordinate {c} off by {off[c] * 1000:.2f} mm "
                      f"(sigma {point['sigma_mm'][c]:.2f} mm)")

        # Monte Carlo: the spread of the carried points over draws of the noise against the
        # precision the report gives them.
        draws = 60
        offsets = {name: [] for name in names[COMMON:]}
        estimates = {k: [] for k in helmert}
        variance_factors = []
        reported = {}
        parameter_sigmas = {}
        for _ in range(draws):
            table(os.path.join(folder, "old.csv"), ["name", "lat", "lon", "h"],
                  noisy_geographic(dhdn, rng, 2, 10), names)
            table(os.path.join(folder, "new.csv"), ["name", "lat", "lon", "h"],
                  noisy_geographic(etrs[:COMMON], rng, 2, 10), names[:COMMON])
            report, coordinates = run(folder, "EPSG:4937", "EPSG:4314", "2,10",
                                      ["--apriori-variance"])
            for point in report["carried_points"]:
                offsets[point["name"]].append(
                    ground_offset(coordinates[point["name"]], etrs[names.index(point["name"])]))
                reported[point["name"]] = point["sigma_mm"]
            values, parameter_sigmas = estimated(report)
            for k in helmert:
                estimates[k].append(values[k])
            variance_factors.append(report["global_test"]["sigma0_aposteriori"] ** 2)
        for k in helmert:
            spread = float(np.std(estimates[k], ddof=1))
            check(abs(spread / parameter_sigmas[k] - 1) <= 0.30,
                  f"Monte Carlo: {k} spreads by {spread:.3e} against the reported "
                  f"{parameter_sigmas[k]:.3e}")
        for name, values in offsets.items():
            spread = np.std(np.array(values), axis=0, ddof=1) * 1000
            for c in range(3):
                check(abs(spread[c] / reported[name][c] - 1) <= 0.30,
                      f"Monte Carlo: carried {name} coordinate {c} spreads by {spread[c]:.3f} mm "
                      f"against the reported {reported[name][c]:.3f} mm")
        mean = float(np.mean(variance_factors))
        check(abs(mean - 1) <= 0.10, f"Monte Carlo: the mean sigma0^2 is {mean:.3f}, not 1")
    return finish("datumchange.py")


if __name__ == "__main__":
    sys.exit(main())
