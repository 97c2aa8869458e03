#!/usr/bin/env python3
"""The weighted estimation of kelvo against an independent Gauss-Helmert adjustment.

Run by CTest: ghm.py KELVO. Writes small projects into a temporary directory, runs the program
with --json and the a-priori precision options, and checks against a dense textbook
Gauss-Helmert iteration written here with numpy (its own start from the SVD closed form, its
own rotation increments, numerical design matrix, full covariance and B matrices):
- the parameters of the weighted (sigma_old = 0) and the errors-in-both solutions;
- sigma_old = 0 with equal sigmas gives the unweighted result;
- swapping the two systems with their sigmas gives the inverse transformation;
- the redundancy numbers of both systems agree and add up to r = 3n - u;
- a malformed sigma file ends the run with exit code 1 and writes nothing;
- the hard cases (a half turn, phi = 100 gon, scale 1e3) converge to the reference;
- the precision of H(x) of the common points and of the carried points (standard deviations,
  ellipsoid, ellipse) at the estimated and the a-priori variance, at two confidences;
- every statistic of the weighted and errors-in-both solutions (the parameters' standard
  deviations and correlations, the redundancy numbers, the standardized and leave-one-out
  residuals, the global test and the tests of the points) against rigorous.py, the model
  linearised at the adjusted old positions, evaluated at the program's parameters.
Tolerances are stated at each check.
"""
import json
import os
import subprocess
import sys
import tempfile

import numpy as np
import scipy.linalg

from checks import KELVO, check, finish
from rigorous import diagonal, figures, reported_sigma, solution_of


def rotation(omega, phi, kappa):
    """R3(kappa) R2(phi) R1(omega) with the program's elementary rotations."""
    c, s = np.cos, np.sin
    r1 = np.array([[1, 0, 0], [0, c(omega), s(omega)], [0, -s(omega), c(omega)]])
    r2 = np.array([[c(phi), 0, -s(phi)], [0, 1, 0], [s(phi), 0, c(phi)]])
    r3 = np.array([[c(kappa), s(kappa), 0], [-s(kappa), c(kappa), 0], [0, 0, 1]])
    return r3 @ r2 @ r1


def rodrigues(v):
    """The rotation by the vector v (axis times angle), as exp of its skew matrix."""
    k = np.array([[0, -v[2], v[1]], [v[2], 0, -v[0]], [-v[1], v[0], 0]])
    return scipy.linalg.expm(k)


def closed_form(old, new, scale_free):
    """Umeyama's least-squares similarity new = m R old + t."""
    mo, mn = old.mean(axis=0), new.mean(axis=0)
    a, b = old - mo, new - mn
    u, d, vt = np.linalg.svd(b.T @ a)
    s = np.diag([1, 1, np.sign(np.linalg.det(u @ vt))])
    r = u @ s @ vt
    m = np.trace(np.diag(d) @ s) / (a * a).sum() if scale_free else 1.0
    return r, m, mn - m * r @ mo


def ghm(old, new, sigma_new, sigma_old, scale_free):
    """Gauss-Helmert: T + m R x~ - X~ = 0, observations l = (X, x), Sigma diagonal.

    Returns R, m, T, the redundancy numbers of X and x (n x 3 each) and the unknowns."""
    n = len(old)
    r, m, t = closed_form(old, new, scale_free)
    centre_old, centre_new = old.mean(axis=0), new.mean(axis=0)
    xo, xn = old - centre_old, new - centre_new
    t = t + m * r @ centre_old - centre_new  # reduced translation
    sigma = np.concatenate([np.asarray(sigma_new, float).ravel(), np.asarray(sigma_old, float).ravel()])
    cov = np.diag(sigma**2)
    u = 7 if scale_free else 6
    adjusted_old = xo.copy()

    def conditions(p, r0, x_old, x_new):
        rr = rodrigues(p[:3]) @ r0
        return (t + p[3:6] + (m + (p[6] if scale_free else 0.0)) * (rr @ x_old.T).T - x_new).ravel()

    for _ in range(100):
        zero = np.zeros(u)
        a = np.zeros((3 * n, u))
        for k in range(u):
            step = np.zeros(u)
            step[k] = 1e-7
            a[:, k] = (conditions(step, r, adjusted_old, xn) - conditions(-step, r, adjusted_old, xn)) / 2e-7
        b = np.zeros((3 * n, 6 * n))
        for i in range(n):
            b[3 * i:3 * i + 3, 3 * i:3 * i + 3] = -np.eye(3)
            b[3 * i:3 * i + 3, 3 * n + 3 * i:3 * n + 3 * i + 3] = m * r
        w = conditions(zero, r, xo, xn)  # f(p0, l~) + B (l - l~): linear in the observations
        mw = b @ cov @ b.T
        mi = np.linalg.inv(mw)
        normal = a.T @ mi @ a
        dp = -np.linalg.solve(normal, a.T @ mi @ w)
        kk = -mi @ (a @ dp + w)
        v = cov @ b.T @ kk
        r = rodrigues(dp[:3]) @ r
        t = t + dp[3:6]
        if scale_free:
            m = m + dp[6]
        adjusted_old = xo + v[3 * n:].reshape(n, 3)
        if np.abs(dp).max() < 1e-13:
            break
    # Redundancy numbers diag(Sigma^-1 Q_vv) = diag(B^T (M - M A N^-1 A^T M) B Sigma).
    inner = mi - mi @ a @ np.linalg.inv(normal) @ a.T @ mi
    redundancy = np.diag(b.T @ inner @ b @ cov)
    translation = t + centre_new - m * r @ centre_old
    return r, m, translation, redundancy[:3 * n].reshape(n, 3), redundancy[3 * n:].reshape(n, 3), u


def write_project(folder, name, active, passive, tolerance="0.5", carried=()):
    def records(points, prefix="P"):
        return "".join(f"{prefix}{i} {p[0]:.6f} {p[1]:.6f} {p[2]:.6f}\n" for i, p in enumerate(points))
    with open(os.path.join(folder, name + ".ACT"), "w") as f:
        f.write(f"{name}\n{tolerance}\n*PREC 6\n" + records(active))
    with open(os.path.join(folder, name + ".PAS"), "w") as f:
        f.write(records(passive) + records(carried, "Q"))
    project = os.path.join(folder, name + ".nam")
    with open(project, "w") as f:
        f.write(f"{folder}/{name}\nACT\n{folder}/{name}\nPAS\n")
    return project


def run(project, *options):
    done = subprocess.run([KELVO, "--json", *options, project], capture_output=True, text=True)
    report = project[:-3] + "json"
    data = json.load(open(report)) if os.path.exists(report) else None
    return done.returncode, data


def matrix_of(report):
    m = np.array(report["transformation"]["matrix_4x4"])
    return m[:3, :3], m[:3, 3]


def read_points(text):
    """The coordinates as the program reads them (6 decimals)."""
    return np.array([[float(f"{c:.6f}") for c in p] for p in text])


def make_points(seed, count, omega, phi, kappa, scale, centre, half, noise_new, noise_old):
    rng = np.random.default_rng(seed)
    old = centre + rng.uniform(-1, 1, (count, 3)) * half
    new = scale * (rotation(omega, phi, kappa) @ old.T).T + np.array([100.0, -50.0, 20.0])
    new = new + rng.normal(0, 1, (count, 3)) * noise_new
    old_observed = old + rng.normal(0, 1, (count, 3)) * noise_old
    return read_points(old_observed), read_points(new)


def check_transformed_precision(folder, old, new, sigma_new, sigma_old):
    """The precision of H(x) of the common points and of carried points against the dense
    reference: inside the network, far outside it, and one point with its own old precision
    from a sigma file (a long ellipse whose direction the rotation turns)."""
    from scipy import stats
    n = len(old)
    carried = read_points([[2100.0, 3100.0, 410.0], [5500.0, 3000.0, 400.0], [2400.0, 2600.0, 380.0]])
    project = write_project(folder, "prec", new, old, carried=carried)
    with open(os.path.join(folder, "prec.sig"), "w") as f:
        # Along the old x 10 mm, along y 40 mm: a long ellipse, turned by the rotation.
        f.write("# the third carried point comes from an older survey\nQ2 old 10 40 60\n")
    unit = np.ones((n, 3))
    cases = [  # label, options, sigma_new, sigma_old, carried sigma_old, a-priori, confidence
        ("unweighted", [], unit, np.zeros((n, 3)), np.zeros((3, 3)), False, 0.95),
        ("weighted", ["--sigma-new", "5,10", "--confidence", "0.99"], sigma_new, np.zeros((n, 3)),
         np.zeros((3, 3)), False, 0.99),
        ("errors-in-both", ["--sigma-new", "5,10", "--sigma-old", "15", "--sigmas",
                            os.path.join(folder, "prec.sig")], sigma_new, sigma_old,
         np.array([[0.015] * 3, [0.015] * 3, [0.010, 0.040, 0.060]]), False, 0.95),
        ("a-priori variance", ["--sigma-new", "5,10", "--apriori-variance"], sigma_new, np.zeros((n, 3)),
         np.zeros((3, 3)), True, 0.95)]
    oriented = 0
    for label, options, s_new, s_old, c_old, apriori, confidence in cases:
        code, report = run(project, *options)
        check(code == 0, f"precision {label}: run")
        if code != 0:
            continue
        ref = figures(old, new, diagonal(s_new), diagonal(s_old), *solution_of(report), True, apriori)
        got = [(p["sigma_mm"], p["ellipse"], None) for p in report["common_points"]] + \
              [(p["sigma_mm"], p["ellipse"], p["ellipsoid"]) for p in report["carried_points"]]
        check(len(report["carried_points"]) == 3 and [p["name"] for p in report["carried_points"]] == ["Q0", "Q1", "Q2"],
              f"precision {label}: the carried points in file order")
        k3, k2 = stats.chi2.ppf(confidence, 3), stats.chi2.ppf(confidence, 2)
        # Both sides evaluate the same solution: relative 1e-9 on every figure; the
        # orientation to 1e-6 gon where a exceeds b by 10 %.
        targets = list(zip(np.vstack([old, carried]), diagonal(np.vstack([s_old, c_old]))))
        for k, ((sigma, ellipse, ellipsoid), (x, cov_x)) in enumerate(zip(got, targets)):
            what = f"precision {label} point {k}"
            cov = ref["image_covariance"](x, cov_x)
            want_sigma = np.sqrt(np.diag(cov))
            values, vectors = np.linalg.eigh(cov)
            plan_values, plan_vectors = np.linalg.eigh(cov[:2, :2])
            a, b = np.sqrt(k2 * plan_values[1]), np.sqrt(k2 * plan_values[0])
            major = plan_vectors[:, 1]
            orientation = np.degrees(np.arctan2(major[1], major[0])) * 200 / 180 % 200
            check(np.allclose(np.array(sigma) / 1000, want_sigma, rtol=1e-9, atol=0), f"{what}: sigma {sigma} against {want_sigma * 1000}")
            check(abs(ellipse["a_mm"] / 1000 - a) <= 1e-9 * a and abs(ellipse["b_mm"] / 1000 - b) <= 1e-9 * a,
                  f"{what}: ellipse {ellipse} against {a * 1000}, {b * 1000}")
            if a > 1.1 * b:
                oriented += 1
                turn = abs(ellipse["orientation_gon"] - orientation) % 200
                check(min(turn, 200 - turn) < 1e-6, f"{what}: orientation {ellipse['orientation_gon']} against {orientation}")
            if ellipsoid is not None:
                axes = np.array(ellipsoid["semi_axes_mm"]) / 1000
                want_axes = np.sqrt(k3 * values[::-1])
                check(np.allclose(axes, want_axes, rtol=1e-9, atol=0), f"{what}: semi-axes {axes} against {want_axes}")
                if want_axes[0] > 1.1 * want_axes[1]:
                    dot = abs(float(np.dot(ellipsoid["axes"][0], vectors[:, -1])))
                    check(abs(dot - 1) < 1e-9, f"{what}: first axis {ellipsoid['axes'][0]} against {vectors[:, -1]}")
    check(oriented > 0, "some ellipse is long enough to compare its orientation")
    # --apriori-variance without an a-priori precision is a wrong command line.
    done = subprocess.run([KELVO, "--apriori-variance", project], capture_output=True, text=True)
    check(done.returncode == 64, f"--apriori-variance alone: exit code {done.returncode}")


def check_statistics(label, report, old, new, cov_new, cov_old):
    """Every statistic of a weighted report against rigorous.py at the report's parameters.

    Relative 1e-9 (both sides evaluate the same solution in double precision; the absolute
    form's normal matrix of a site 3.6 km from the origin costs a few digits of its 16) on
    the standard deviations, the tests, the residual figures and the global statistic;
    correlations and redundancy numbers to 1e-9 absolute; p-values and quantiles, from
    Boost.Math and scipy.stats, to 1e-7 relative."""
    ref = figures(old, new, cov_new, cov_old, *solution_of(report), True)
    points = [p for p in report["common_points"] if p["status"] == "accepted"]
    sigma = reported_sigma(report)
    check(np.allclose(sigma, ref["sigma"], rtol=1e-9, atol=0),
          f"{label}: standard deviations {sigma} against {ref['sigma']}")
    correlation = np.array(report["correlation"])
    check(np.abs(correlation - ref["correlation"]).max() < 1e-9,
          f"{label}: correlations ({np.abs(correlation - ref['correlation']).max():.3g})")
    g = report["global_test"]
    check(abs(g["statistic"] - ref["omega"]) <= 1e-9 * ref["omega"], f"{label}: global statistic {g['statistic']} against {ref['omega']}")
    check(g["degrees_of_freedom"] == ref["dof"], f"{label}: global degrees of freedom")
    from scipy import stats
    check(abs(g["quantile"] - stats.chi2.ppf(0.95, ref["dof"])) <= 1e-7 * g["quantile"], f"{label}: global quantile")
    check(abs(g["p_value"] - stats.chi2.sf(ref["omega"], ref["dof"])) <= 1e-7 * g["p_value"], f"{label}: global p-value")
    total = 0.0
    for point, want in zip(points, ref["points"]):
        name = f"{label} {point['name']}"
        got = point["test"]
        for key in ("t_prio", "t_post"):
            check(abs(got[key] - want[key]) <= 1e-9 * abs(want[key]), f"{name}: {key} {got[key]} against {want[key]}")
        for key in ("p_prio", "p_post"):
            check(abs(got[key] - want[key]) <= 1e-7 * abs(want[key]), f"{name}: {key} {got[key]} against {want[key]}")
        for key, ref_key, scale in (("gross_error_mm", "gross_error", 1000), ("mdb_mm", "mdb", 1000),
                                    ("loo_residual_mm", "leave_one_out", 1000),
                                    ("standardized_residuals", "standardized", 1)):
            have = np.array(got[key] if key in got else point[key])
            check(np.abs(have - want[ref_key] * scale).max() <= 1e-9 * np.abs(want[ref_key] * scale).max(),
                  f"{name}: {key} {have} against {want[ref_key] * scale}")
        check(np.abs(np.array(point["redundancy_numbers"]) - want["redundancy_new"]).max() < 1e-9,
              f"{name}: new redundancy numbers {point['redundancy_numbers']} against {want['redundancy_new']}")
        total += sum(point["redundancy_numbers"])
        if "redundancy_numbers_old" in point:
            check(np.abs(np.array(point["redundancy_numbers_old"]) - want["redundancy_old"]).max() < 1e-9,
                  f"{name}: old redundancy numbers")
            total += sum(point["redundancy_numbers_old"])
        flagged = (got["t_prio"] > got["quantile_prio"], got["t_post"] > got["quantile_post"])
        check((got.get("significant_prio"), got.get("significant_post")) == flagged and
              got["significant"] == (flagged[0] or flagged[1]), f"{name}: either test flags the point")
    # The redundancy numbers of all coordinates add up to r = 3n - u (rounding: 1e-9).
    check(abs(total - ref["dof"]) < 1e-9, f"{label}: redundancy numbers add up to {total} for r = {ref['dof']}")


def main():
    folder = tempfile.mkdtemp(prefix="kelvo-ghm-")
    # 12 common points over 1 km: GNSS-like new points (5 mm plan, 10 mm height), an old
    # network of 15 mm.
    old, new = make_points(7, 12, 0.001, -0.002, 0.4, 1.00002, np.array([2000.0, 3000.0, 400.0]),
                           np.array([500.0, 500.0, 50.0]), np.array([0.005, 0.005, 0.010]), 0.015)
    project = write_project(folder, "site", new, old)
    n = len(old)
    sigma_new = np.tile([0.005, 0.005, 0.010], (n, 1))
    sigma_old = np.full((n, 3), 0.015)

    code, plain = run(project)
    check(code == 0, "the unweighted run succeeds")
    # Without precision the estimated gross error of a point is minus its leave-one-out
    # residual: both are the shift that removes the point's misclosure from the fit of the
    # others (1e-3 mm: the exact leave-one-out fit against the linearised one, a second-order
    # difference of residuals of millimetres over a kilometre).
    for point in plain["common_points"]:
        if point["status"] == "accepted":
            diff = np.abs(np.array(point["test"]["gross_error_mm"]) + np.array(point["loo_residual_mm"])).max()
            check(diff < 1e-3, f"{point['name']}: gross error is minus the leave-one-out residual ({diff:.3g} mm)")
    check(plain["global_test"] is None, "no global test without a-priori precision")
    # Equal sigmas, error-free old points: the unweighted solution (tolerance 1e-12 on the
    # elements of m R, 1e-8 m on T: the same least-squares problem, two iterations).
    code, equal = run(project, "--sigma-new", "7")
    check(code == 0 and equal["stochastic_model"]["model"] == "weighted", "equal sigmas run as weighted")
    (pr, pt), (er, et) = matrix_of(plain), matrix_of(equal)
    check(np.abs(pr - er).max() < 1e-12 and np.abs(pt - et).max() < 1e-8,
          f"equal sigmas give the unweighted solution ({np.abs(pr - er).max():.3g}, {np.abs(pt - et).max():.3g})")

    for label, options, s_old in [("weighted", ["--sigma-new", "5,10"], np.zeros((n, 3))),
                                  ("errors-in-both", ["--sigma-new", "5,10", "--sigma-old", "15"], sigma_old)]:
        code, report = run(project, *options)
        check(code == 0 and report["stochastic_model"]["model"] == label, f"{label}: run and model name")
        r, m, t, red_new, red_old, u = ghm(old, new, sigma_new, s_old, True)
        kr, kt = matrix_of(report)
        # The program's iteration stops at 1e-7 (*PREC 6): m R within 1e-9, T within 1e-5 m
        # (the rotation's share over 3.6 km from the origin).
        check(np.abs(kr - m * r).max() < 1e-9 and np.abs(kt - t).max() < 1e-5,
              f"{label}: parameters agree with the reference ({np.abs(kr - m * r).max():.3g}, {np.abs(kt - t).max():.3g})")
        check_statistics(label, report, old, new, diagonal(sigma_new), diagonal(s_old))

        if label == "errors-in-both":
            # The model is symmetric: the systems swapped with their sigmas give the inverse
            # (m R and T of the inverse within 1e-9 and 1e-5 m).
            swapped = write_project(folder, "swap", old, new)
            code, back = run(swapped, "--sigma-new", "15", "--sigma-old", "5,10")
            check(code == 0, "swapped: run")
            br, bt = matrix_of(back)
            inverse_r = np.linalg.inv(kr)
            inverse_t = -inverse_r @ kt
            check(np.abs(br - inverse_r).max() < 1e-9 and np.abs(bt - inverse_t).max() < 1e-5,
                  f"swapped systems give the inverse ({np.abs(br - inverse_r).max():.3g}, {np.abs(bt - inverse_t).max():.3g})")

    # A gross error of 150 mm under a tolerance of 0.5 m: the tolerance keeps the point, the
    # test of a point flags it, one warning line on standard error, exit code 0.
    planted = new.copy()
    planted[3] += [0.100, -0.080, 0.080]
    flagged = write_project(folder, "flag", planted, old)
    done = subprocess.run([KELVO, "--sigma-new", "5,10", "--sigma-old", "15", flagged], capture_output=True,
                          text=True)
    warning = [line for line in done.stderr.splitlines() if "outlier test" in line]
    check(done.returncode == 0 and len(warning) == 1 and warning[0].startswith(
        "Warning : point P3 fails the outlier test (T = ") and warning[0].endswith(
        "; tolerance rejection kept it"), f"the flagged point is named on standard error: {done.stderr!r}")

    # A malformed sigma file: exit code 1, no result file.
    bad = write_project(folder, "bad", new, old)
    with open(os.path.join(folder, "bad.sig"), "w") as f:
        f.write("P1 new 5 10\nP2 nouveau 5 10\n")
    done = subprocess.run([KELVO, "--sigmas", os.path.join(folder, "bad.sig"), bad], capture_output=True, text=True)
    check(done.returncode == 1 and "Line Number 2 : " in done.stdout, "a malformed sigma line: exit code 1 with its line")
    check(not os.path.exists(os.path.join(folder, "bad.KLV")), "a malformed sigma line writes nothing")

    # Sigmas whose squares overflow or underflow: the computation ends (exit code 6) with the
    # sigma and its point named, not with singular equations.
    for absurd in ("1e308", "1e-320"):
        done = subprocess.run([KELVO, "--sigma-new", absurd, project], capture_output=True, text=True)
        check(done.returncode == 6 and "of point P0 (new system) lies outside 1e-12 to 1e+12 mm" in done.stderr,
              f"--sigma-new {absurd}: exit code {done.returncode}, {done.stderr!r}")

    # The hard cases of the convergence table, errors in both systems.
    hard = [("half turn", (0.0, 0.0, np.pi, 1.0)), ("phi = 100 gon", (0.3, np.pi / 2, -0.2, 1.00001)),
            ("scale 1e3", (0.2, -0.1, 1.3, 1e3))]
    for label, (omega, phi, kappa, scale) in hard:
        o, w = make_points(3, 10, omega, phi, kappa, scale, np.array([0.0, 0.0, 0.0]),
                           np.array([50.0, 50.0, 5.0]), np.array([0.005, 0.005, 0.010]), 0.015)
        hp = write_project(folder, "hard", w, o, "1000")
        code, report = run(hp, "--sigma-new", "5,10", "--sigma-old", "15")
        check(code == 0, f"{label}: converges")
        if code == 0:
            r, m, t, _, _, _ = ghm(o, w, np.tile([0.005, 0.005, 0.010], (10, 1)), np.full((10, 3), 0.015), True)
            kr, kt = matrix_of(report)
            check(np.abs(kr - m * r).max() < 1e-9 * scale and np.abs(kt - t).max() < 1e-5 * scale,
                  f"{label}: parameters agree ({np.abs(kr - m * r).max():.3g}, {np.abs(kt - t).max():.3g})")

    check_transformed_precision(folder, old, new, sigma_new, sigma_old)

    return finish("ghm.py")


if __name__ == "__main__":
    sys.exit(main())
