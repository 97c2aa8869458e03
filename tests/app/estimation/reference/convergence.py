#!/usr/bin/env python3
"""The weighted estimation converges wherever the unweighted one does, to the minimum of v^T P v.

Run by CTest: convergence.py KELVO. Two sets of projects, each run without precision, with
--sigma-new 5,10 (weighted, old system error-free) and with --sigma-new 5,10 --sigma-old 15
(errors in both systems):
- the cases of the estimation's convergence table (tests/app/estimation/tcomputation_test.cpp:
  feet and metres, half turns, phi = +-100 gon, a gross error of 5 km, scales 1e-3 to 1e3, new
  coordinates up to 5e9 m, a narrow corridor, precision 0 to 7), with the table's truths,
  extents, noise, tolerances and precisions;
- small sites with a common point kilometres off in the old or the new system that a tolerance
  of 50 m or 1,000 m keeps, at *PREC 2 and 5, and the one such project reported by a user
  (those whose plain run succeeds: at least 7).
Every run must end with exit code 0, every cycle converged and the planted gross error (the
table's 5 km one) rejected. The weighted solution must be the minimum of v^T P v over the
accepted points, judged here independently of the program: v^T P v (p) = sum e_i^T Q_w,i^-1
e_i with e_i = T + m R x_i - X_i and Q_w,i = Sigma_X,i + m^2 R Sigma_x,i R^T (the minimum over
the residuals at given parameters, the conditions being linear in the observations), its
gradient and Hessian by central differences at the program's solution in a chart of its own
(the rotation as expm of a skew matrix, m relative, T scaled by the extent), and
- the Hessian positive definite (a minimum, not a saddle);
- the Newton step from the program's solution below 1e-3 of each parameter's standard
  deviation sqrt(2 (H^-1)_kk v^T P v / r): no better values lie nearby;
- no lower v^T P v found by scipy's BFGS from the closed-form solution (relative 1e-9).
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np
import scipy.optimize

from checks import KELVO, check, finish
from rigorous import elementary

FOOT = 0.3048
PI = np.pi

MODES = [("unweighted", []), ("weighted", ["--sigma-new", "5,10"]),
         ("errors-in-both", ["--sigma-new", "5,10", "--sigma-old", "15"])]


def rotation(omega, phi, kappa):
    (r1, r2, r3), _ = elementary(omega, phi, kappa)
    return r3 @ r2 @ r1


def table():
    """The convergence table: (what, (omega, phi, kappa, m, tx, ty, tz), centre, half, noise,
    blunder, tolerance, scale fixed, precision, count)."""
    site = (600000.0, 200000.0, 400.0)
    wide = (500.0, 500.0, 50.0)
    flat = (500.0, 500.0, 0.0)
    origin = (0.0, 0.0, 0.0)
    return [
        ("old in feet, new in metres", (1e-5, -2e-5, 0.3, FOOT, 300.0, -200.0, 10.0),
         tuple(c / FOOT for c in site), (1600.0, 1600.0, 160.0), 0.002, -1, 0.02, 0, 5, 16),
        ("old in metres, new in feet", (1e-5, -2e-5, 0.3, 1 / FOOT, 300.0, -200.0, 10.0), site, wide, 0.002,
         -1, 0.02, 0, 5, 16),
        ("planar, exact half turn, scale free", (0, 0, PI, 1, 10, 20, 30), site, flat, 0.0, -1, 0.02, 0, 5, 16),
        ("planar, exact half turn, scale held", (0, 0, PI, 1, 10, 20, 30), site, flat, 0.0, -1, 0.02, 1, 5, 16),
        ("phi = +100 gon, exact", (0.3, PI / 2, -0.2, 1.00001, 5, 6, 7), site, wide, 0.0, -1, 0.02, 0, 5, 16),
        ("phi = -100 gon, exact, scale held", (-0.7, -PI / 2, 1.1, 1, 5, 6, 7), site, wide, 0.0, -1, 0.02, 1, 7, 16),
        ("kappa = +200 gon", (2e-4, -1e-4, PI, 0.99998, 5, 6, 7), site, wide, 0.002, -1, 0.02, 0, 5, 16),
        ("kappa = -200 gon, scale held", (2e-4, -1e-4, -PI, 1, 5, 6, 7), site, wide, 0.002, -1, 0.02, 1, 5, 16),
        ("precision 0, kappa = 0.05 rad, scale held", (0, 0, 0.05, 1, 5, 6, 7), site, wide, 0.002, -1, 0.05, 1, 0, 16),
        ("a 5 km gross error", (1e-5, 2e-5, 0.4, 1.00002, 100, 200, 5), site, wide, 0.002, 7, 0.02, 0, 5, 16),
        ("scale 1e-3", (0.2, -0.1, 1.3, 1e-3, 5, 6, 7), origin, (5e4, 5e4, 5e3), 0.002, -1, 0.02, 0, 5, 16),
        ("scale 1e3", (0.2, -0.1, 1.3, 1e3, 5, 6, 7), origin, (50.0, 50.0, 5.0), 0.002, -1, 0.02, 0, 5, 16),
        ("scale 1e3 over 100 km of old points", (0.2, -0.1, 1.3, 1e3, 5, 6, 7), origin, (5e4, 5e4, 5e3), 0.002,
         -1, 0.02, 0, 5, 16),
        ("a narrow corridor: 2 km long, 2 m wide", (1e-3, 2e-3, 0.5, 1.00001, 5, 6, 7), site, (1000.0, 1.0, 1.0),
         0.001, -1, 0.02, 0, 5, 16),
        ("phi = +100 gon, four exact points over 4 km, precision 0", (-2.4, PI / 2, -2.6, 1, 5, 6, 7), site,
         (2000.0, 2000.0, 200.0), 0.0, -1, 0.001, 1, 0, 4),
        ("phi = -100 gon, four exact points over 10 km, precision 0", (-2.4, -PI / 2, -1.2, 1, 5, 6, 7), site,
         (5000.0, 5000.0, 500.0), 0.0, -1, 0.001, 1, 0, 4),
        ("scale 1e3 over 1,000 km of old points, precision 7", (0.2, -0.1, 1.3, 1e3, 5, 6, 7), origin,
         (1e6, 1e6, 1e5), 0.002, -1, 0.02, 0, 7, 16),
        ("scale 1e3 over 5,000 km of old points, precision 6", (0.2, -0.1, 1.3, 1e3, 5, 6, 7), origin,
         (5e6, 5e6, 5e5), 0.002, -1, 0.02, 0, 6, 16),
        ("scale 1e3 over 5,000 km of old points, precision 7", (0.2, -0.1, 1.3, 1e3, 5, 6, 7), origin,
         (5e6, 5e6, 5e5), 0.002, -1, 0.02, 0, 7, 16),
    ]


def table_projects(rng):
    """(what, old, new, tolerance text, precision, planted names) of the table's cases."""
    out = []
    for what, (omega, phi, kappa, m, tx, ty, tz), centre, half, noise, blunder, tolerance, fixed, precision, count \
            in table():
        old = np.array(centre) + rng.uniform(-1, 1, (count, 3)) * np.array(half)
        new = m * (rotation(omega, phi, kappa) @ old.T).T + [tx, ty, tz] + rng.normal(0, 1, (count, 3)) * noise
        planted = []
        if blunder >= 0:
            new[blunder] += [4000.0, -3000.0, 0.0]
            planted.append(f"P{blunder}")
        out.append((what, old, new, f"{tolerance}" + (" fixed scale" if fixed else ""), precision, planted))
    return out


USER_ACTIVE = """P1009        33.0297 -801822.5854 15368.3767
P1003        58.4485 -801621.3551 15389.2114
P1011        111.8482 -801721.0210 15394.7635
P1007        -133.0772 -801601.6459 15399.2878
P1004        135.9762 -801792.0750 15369.8810
P1001        -8.8005 -801783.2870 15396.7575
P1010        -70.1809 -801654.9768 15385.9931
P1008        -54.9423 -801718.6266 15367.7464
P1005        96.5722 -801621.8846 15376.0499
P1006        103.1229 -801661.0805 15393.4813"""
USER_PASSIVE = """P1010        -431519.2201 -675871.1867 15428.8362
P1001        -431536.5217 -676012.3683 15439.6012
P1003        -420542.8473 -675412.8560 12333.8489
P1009        -431522.5008 -676069.0976 15411.5096
P1011        -431401.3202 -676024.8004 15437.6036
P1004        -431419.2159 -676097.6755 15412.7231
P1008        -431540.6256 -675933.0351 15410.5877
P1006        -431376.4229 -675969.5817 15436.3213
P1005        -431360.8595 -675933.0166 15418.8878
P1007        -431543.5390 -675792.3906 15442.1280"""


def parse(text):
    rows = [line.split() for line in text.splitlines()]
    return {row[0]: np.array([float(v) for v in row[1:4]]) for row in rows}


def blunder_projects(rng):
    """Sites of 200 m to 2 km with ten common points, one of them kilometres off in the old or
    the new system, kept by a tolerance of 50 m or 1,000 m; and the user's project."""
    out = []
    for k in range(12):
        size = rng.uniform(100, 1000)
        centre = rng.uniform(-1, 1, 3) * [5e5, 8e5, 0] + [0, 0, rng.uniform(0, 2000)]
        truth = (rng.normal(0, 0.05), rng.normal(0, 0.05), rng.uniform(-PI, PI), 1 + rng.normal(0, 1e-4))
        old = centre + rng.uniform(-1, 1, (10, 3)) * [size, size, size / 20]
        new = truth[3] * (rotation(*truth[:3]) @ old.T).T + rng.uniform(-1, 1, 3) * 5e5
        new += rng.normal(0, 1, new.shape) * [0.005, 0.005, 0.010]
        off = rng.uniform(2000, 12000) * rng.normal(0, 1, 3) / np.sqrt(3)
        (old if k % 2 else new)[k % 10] += off
        tolerance = "1000" if k % 3 else "50"
        out.append((f"site of {2 * size:.0f} m, P{k % 10} {np.linalg.norm(off) / 1000:.1f} km off in the "
                    f"{'old' if k % 2 else 'new'} system", old, new, tolerance, 2 if k % 4 < 2 else 5, None))
    active, passive = parse(USER_ACTIVE), parse(USER_PASSIVE)
    names = sorted(active)
    for precision in (2, 5):
        out.append((f"the reported site of 380 m, one point 11 km off, *PREC {precision}",
                    np.array([passive[n] for n in names]), np.array([active[n] for n in names]), "1000",
                    precision, None))
    return out


def write(folder, old, new, tolerance, precision):
    with open(os.path.join(folder, "site.ACT"), "w") as f:
        f.write(f"convergence\n{tolerance}\n*PREC {precision}\n")
        f.writelines(f"P{i} {p[0]:.5f} {p[1]:.5f} {p[2]:.5f}\n" for i, p in enumerate(new))
    with open(os.path.join(folder, "site.PAS"), "w") as f:
        f.writelines(f"P{i} {p[0]:.5f} {p[1]:.5f} {p[2]:.5f}\n" for i, p in enumerate(old))
    with open(os.path.join(folder, "site.nam"), "w") as f:
        f.write(f"{folder}/site\nACT\n{folder}/site\nPAS\n")
    return os.path.join(folder, "site.nam")


def objective(old, new, cov_new, cov_old):
    """v^T P v as a function of R, m, T, in extended precision (numpy's long double, 64 bits
    of mantissa on this machine): with new coordinates of 5e9 m the residuals of double
    precision would round to 1e-6 m, and the differences below need more."""
    ld = np.longdouble
    old, new = old.astype(ld), new.astype(ld)
    cov_new, cov_old = cov_new.astype(ld), cov_old.astype(ld)

    def inverse(q):
        """Inverses of n 3 x 3 matrices by their adjugates."""
        c = np.empty_like(q)
        for i in range(3):
            for j in range(3):
                a, b = [k for k in range(3) if k != j], [k for k in range(3) if k != i]
                minor = q[:, a[0], b[0]] * q[:, a[1], b[1]] - q[:, a[0], b[1]] * q[:, a[1], b[0]]
                c[:, i, j] = (-1) ** (i + j) * minor
        determinant = np.einsum("nj,nj->n", q[:, 0, :], c[:, :, 0])
        return c / determinant[:, None, None]

    def value(r, m, t):
        e = t + m * (old @ r.T) - new
        q = cov_new + m * m * np.einsum("ij,njk,lk->nil", r, cov_old, r)
        return np.einsum("ni,nij,nj->", e, inverse(q), e)
    return value


def turned(rho, r):
    """expm([rho]) R by Rodrigues' formula, in long double."""
    angle = np.sqrt((rho * rho).sum())
    k = np.array([[0, -rho[2], rho[1]], [rho[2], 0, -rho[0]], [-rho[1], rho[0], 0]], dtype=np.longdouble)
    if angle == 0:
        return r
    return (np.eye(3, dtype=np.longdouble) + np.sin(angle) / angle * k + (1 - np.cos(angle)) / angle ** 2 * (k @ k)) @ r


def check_minimum(what, old, new, cov_new, cov_old, r, m, t, scale_free):
    """The program's R, m, T against the minimum of v^T P v (see the module's text)."""
    ld = np.longdouble
    centre_old, centre_new = old.mean(axis=0), new.mean(axis=0)
    xo, xn = old - centre_old, new - centre_new
    value = objective(xo, xn, cov_new, cov_old)
    r, m = np.asarray(r, ld), ld(m)
    reduced = np.asarray(t, ld) + m * r @ centre_old.astype(ld) - centre_new.astype(ld)
    extent = ld(max(np.sqrt((xo ** 2).sum(axis=1)).max(), 1e-9))
    u = 7 if scale_free else 6

    # The chart: p = (rho, tau, mu): R = expm([rho]) R, T = t + tau m extent, m (1 + mu): a unit
    # of each moves a point at the extent by about m extent.
    def at(p):
        p = np.asarray(p, ld)
        return value(turned(p[:3], r), m * (1 + (p[6] if scale_free else 0)), reduced + p[3:6] * m * extent)

    # The gradient over steps of 1e-9 and the Hessian over 1e-6 of the chart: their
    # truncation (1e-18 and 1e-12 of the Hessian) and rounding (long double's 1e-19 of v^T P v
    # over the step) stay far below a standard deviation.
    omega = float(at(np.zeros(u)))
    gradient = np.zeros(u)
    hessian = np.zeros((u, u))
    for k in range(u):
        e = np.zeros(u, ld)
        e[k] = ld(1e-9)
        gradient[k] = float((at(e) - at(-e)) / ld(2e-9))
        e[k] = ld(1e-6)
        for l in range(u):
            f = np.zeros(u, ld)
            f[l] = ld(1e-6)
            hessian[k, l] = float((at(e + f) - at(e - f) - at(f - e) + at(-e - f)) / ld(4e-12))
    hessian = (hessian + hessian.T) / 2
    n = len(old)
    if omega <= 1e-20 * max(1.0, float((xn ** 2).sum())):
        return  # exact data: v^T P v = 0 is the minimum
    eigenvalues = np.linalg.eigvalsh(hessian)
    check(eigenvalues.min() > 0, f"{what}: the Hessian of v^T P v is positive definite ({eigenvalues.min():.3g})")
    step = -np.linalg.solve(hessian, gradient)
    # The standard deviations with the a-priori variance or the estimated one, the larger: of
    # exact data the estimated one is nothing.
    factor = max(1.0, omega / max(3 * n - u, 1))
    sigma = np.sqrt(np.abs(2 * np.diag(np.linalg.inv(hessian)) * factor))
    ratio = np.abs(step / sigma).max()
    check(ratio < 1e-3, f"{what}: the Newton step from the program's solution is {ratio:.3g} of a sigma")
    found = scipy.optimize.minimize(lambda p: float(at(p)), np.zeros(u) + 1e-3, method="BFGS",
                                    options={"gtol": 1e-10, "maxiter": 2000})
    check(omega <= found.fun * (1 + 1e-9) + 1e-12,
          f"{what}: v^T P v {omega:.12g} against {found.fun:.12g} found by BFGS")


def main():
    rng = np.random.default_rng(32)
    folder = tempfile.mkdtemp(prefix="kelvo-convergence-")
    projects = table_projects(rng) + blunder_projects(rng)
    kept = 0
    for what, old, new, tolerance, precision, planted in projects:
        project = write(folder, old, new, tolerance, precision)
        for mode, options in MODES:
            label = f"{what}, {mode}"
            done = subprocess.run([KELVO, "--json", *options, project], capture_output=True, text=True)
            report_path = os.path.join(folder, "site.json")
            if mode == "unweighted" and planted is None:
                # A site of this kind counts where the plain run succeeds: a gross error of
                # kilometres can also pull the unweighted fit so that the tolerance rejects the
                # good points first.
                if done.returncode != 0:
                    break
                kept += 1
            check(done.returncode == 0, f"{label}: exit code {done.returncode} {done.stderr.strip()[-200:]}")
            if done.returncode != 0 or not os.path.exists(report_path):
                continue
            report = json.load(open(report_path))
            check(all(cycle["converged"] for cycle in report["iterations"]), f"{label}: every cycle converged")
            rejected = [p["name"] for p in report["common_points"] if p["status"] == "rejected"]
            if planted is not None:
                check(rejected == planted, f"{label}: rejected {rejected}, planted {planted}")
            if what == "a 5 km gross error" and mode == "errors-in-both":
                # The gross error holds the weighted fit (its scale runs to about 10): the
                # unweighted fit judged the rejection, and a warning says so.
                codes = [w["code"] for w in report["warnings"]]
                check("unweighted-rejection" in codes, f"{label}: warnings {codes}")
            if mode == "unweighted":
                continue
            accepted = [int(p["name"][1:]) for p in report["common_points"] if p["status"] == "accepted"]
            # As the program reads them: five decimals.
            o = np.round(old[accepted], 5)
            w = np.round(new[accepted], 5)
            count = len(accepted)
            cov_new = np.tile(np.diag([0.005, 0.005, 0.010]) ** 2, (count, 1, 1))
            cov_old = np.tile(np.eye(3) * (0.015 ** 2 if mode == "errors-in-both" else 0.0), (count, 1, 1))
            matrix = np.array(report["transformation"]["matrix_4x4"])
            r = np.array(report["rotation_matrix"])
            check_minimum(label, o, w, cov_new, cov_old, r, report["parameters"]["scale"], matrix[:3, 3],
                          not report["scale_fixed"])
    check(kept >= 7, f"{kept} sites with a gross error of kilometres that the plain run keeps")
    shutil.rmtree(folder)
    return finish("convergence.py")


if __name__ == "__main__":
    sys.exit(main())
