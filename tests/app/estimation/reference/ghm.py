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
  ellipsoid, ellipse) at the estimated and the a-priori variance, at two confidences.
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


def point_tests(old, new, sigma_new, sigma_old, scale_free, alpha=0.001, power=0.80):
    """The global test and the test of each point from the dense model at the solution.

    Omega = e^T Q_w^-1 e summed, T_i = e_i^T Q_e,i^-1 e_i with Q_e = Q_w - A N^-1 A^T (A at
    the observed old points, as the report forms it), quantiles and p-values from scipy.stats."""
    from scipy import stats
    n = len(old)
    r, m, t, _, _, u = ghm(old, new, sigma_new, sigma_old, scale_free)
    e = (m * (r @ old.T).T + t - new)
    a = np.zeros((3 * n, u))
    for i in range(n):
        rx = r @ (old[i] - old.mean(axis=0))
        skew = np.array([[0, rx[2], -rx[1]], [-rx[2], 0, rx[0]], [rx[1], -rx[0], 0]]).T
        a[3 * i:3 * i + 3, :3] = m * skew
        a[3 * i:3 * i + 3, 3:6] = np.eye(3)
        if scale_free:
            a[3 * i:3 * i + 3, 6] = rx
    qw = [np.diag(np.asarray(sigma_new[i]) ** 2) + m * m * r @ np.diag(np.asarray(sigma_old[i]) ** 2) @ r.T
          for i in range(n)]
    w = scipy.linalg.block_diag(*[np.linalg.inv(q) for q in qw])
    ninv = np.linalg.inv(a.T @ w @ a)
    omega = float(e.ravel() @ w @ e.ravel())
    dof = 3 * n - u
    tests = []
    for i in range(n):
        ai = a[3 * i:3 * i + 3]
        qe = qw[i] - ai @ ninv @ ai.T
        ti = float(e[i] @ np.linalg.solve(qe, e[i]))
        s2 = (omega - ti) / (dof - 3)
        t_prio, t_post = ti / 3, ti / (3 * s2)
        nabla = -qw[i] @ np.linalg.solve(qe, e[i])
        lam = stats.ncx2  # the non-centrality by root finding on the power
        from scipy.optimize import brentq
        critical = stats.chi2.ppf(1 - alpha, 3)
        lambda0 = brentq(lambda x: lam.sf(critical, 3, x) - power, 1e-6, 200)
        tests.append({"t_prio": t_prio, "t_post": t_post, "p_prio": stats.chi2.sf(ti, 3),
                      "p_post": stats.f.sf(t_post, 3, dof - 3),
                      "gross_error_mm": nabla * 1000, "mdb_mm": np.sqrt(lambda0) * nabla / np.sqrt(ti) * 1000})
    glob = {"statistic": omega, "degrees_of_freedom": dof, "quantile": stats.chi2.ppf(0.95, dof),
            "p_value": stats.chi2.sf(omega, dof)}
    return glob, tests


def transformed_precision(old, new, sigma_new, sigma_old, scale_free, targets, target_sigma_old,
                          apriori=False, confidence=0.95):
    """Sigma of H(x) = J Sigma_p J^T + m^2 R Sigma_x R^T for each target old position.

    Sigma_p = s^2 (A^T W A)^-1, s^2 = Omega / r or 1, with A and J the derivatives of H by the
    parameters (turns about the new axes applied to R, the centroid's translation, m), by
    central differences, A at the observed old points. Returns per target: sigma (3), ellipsoid semi-axes (descending) and axes (rows), the
    plan ellipse (a, b, orientation in gon from +x towards +y in [0, 200))."""
    from scipy import stats
    n = len(old)
    r, m, t, _, _, u = ghm(old, new, sigma_new, sigma_old, scale_free)
    centre = old.mean(axis=0)

    def image(p, x):
        # Parameters of the reduced form: the translation is that of the centroid.
        return (t + p[3:6]) + (m + (p[6] if scale_free else 0.0)) * (rodrigues(p[:3]) @ r @ (x - centre))

    def jacobian(x):
        jac = np.zeros((3, u))
        for k in range(u):
            step = np.zeros(u)
            step[k] = 1e-6
            jac[:, k] = (image(step, x) - image(-step, x)) / 2e-6
        return jac

    e = (m * (r @ old.T).T + t - new)
    a = np.vstack([jacobian(x) for x in old])
    qw = [np.diag(np.asarray(sigma_new[i]) ** 2) + m * m * r @ np.diag(np.asarray(sigma_old[i]) ** 2) @ r.T
          for i in range(n)]
    w = scipy.linalg.block_diag(*[np.linalg.inv(q) for q in qw])
    ninv = np.linalg.inv(a.T @ w @ a)
    factor = 1.0 if apriori else float(e.ravel() @ w @ e.ravel()) / (3 * n - u)
    cov_p = factor * ninv

    k3, k2 = stats.chi2.ppf(confidence, 3), stats.chi2.ppf(confidence, 2)
    out = []
    for x, s_old in zip(targets, target_sigma_old):
        jac = jacobian(x)
        cov = jac @ cov_p @ jac.T + m * m * r @ np.diag(np.asarray(s_old) ** 2) @ r.T
        values, vectors = np.linalg.eigh(cov)
        plan_values, plan_vectors = np.linalg.eigh(cov[:2, :2])
        major = plan_vectors[:, 1]
        orientation = np.degrees(np.arctan2(major[1], major[0])) * 200 / 180 % 200
        out.append({"sigma": np.sqrt(np.diag(cov)), "semi_axes": np.sqrt(k3 * values[::-1]),
                    "axes": vectors[:, ::-1].T, "a": np.sqrt(k2 * plan_values[1]),
                    "b": np.sqrt(k2 * plan_values[0]), "orientation": orientation})
    return out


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
        ref = transformed_precision(old, new, s_new, s_old, True, np.vstack([old, carried]),
                                    np.vstack([s_old, c_old]), apriori, confidence)
        got = [(p["sigma_mm"], p["ellipse"], None) for p in report["common_points"]] + \
              [(p["sigma_mm"], p["ellipse"], p["ellipsoid"]) for p in report["carried_points"]]
        check(len(report["carried_points"]) == 3 and [p["name"] for p in report["carried_points"]] == ["Q0", "Q1", "Q2"],
              f"precision {label}: the carried points in file order")
        # The program's solution stops at 1e-7 (*PREC 6) and both sides form A at the observed
        # points: relative 1e-6 on every figure; the orientation to 1e-4 gon where a exceeds b
        # by 10 % (a rounder ellipse leaves its direction to the rounding).
        for k, ((sigma, ellipse, ellipsoid), want) in enumerate(zip(got, ref)):
            what = f"precision {label} point {k}"
            check(np.allclose(np.array(sigma) / 1000, want["sigma"], rtol=1e-6, atol=0), f"{what}: sigma {sigma} against {want['sigma'] * 1000}")
            check(abs(ellipse["a_mm"] / 1000 - want["a"]) <= 1e-6 * want["a"] and
                  abs(ellipse["b_mm"] / 1000 - want["b"]) <= 1e-6 * want["a"], f"{what}: ellipse {ellipse} against {want['a'] * 1000}, {want['b'] * 1000}")
            if want["a"] > 1.1 * want["b"]:
                oriented += 1
                turn = abs(ellipse["orientation_gon"] - want["orientation"]) % 200
                check(min(turn, 200 - turn) < 1e-4, f"{what}: orientation {ellipse['orientation_gon']} against {want['orientation']}")
            if ellipsoid is not None:
                axes = np.array(ellipsoid["semi_axes_mm"]) / 1000
                check(np.allclose(axes, want["semi_axes"], rtol=1e-6, atol=0), f"{what}: semi-axes {axes} against {want['semi_axes']}")
                if want["semi_axes"][0] > 1.1 * want["semi_axes"][1]:
                    dot = abs(float(np.dot(ellipsoid["axes"][0], want["axes"][0])))
                    check(abs(dot - 1) < 1e-6, f"{what}: first axis {ellipsoid['axes'][0]} against {want['axes'][0]}")
    check(oriented > 0, "some ellipse is long enough to compare its orientation")
    # --apriori-variance without an a-priori precision is a wrong command line.
    done = subprocess.run([KELVO, "--apriori-variance", project], capture_output=True, text=True)
    check(done.returncode == 64, f"--apriori-variance alone: exit code {done.returncode}")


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
        points = [p for p in report["common_points"] if p["status"] == "accepted"]
        got_new = np.array([p["redundancy_numbers"] for p in points])
        total = got_new.sum()
        if label == "errors-in-both":
            got_old = np.array([p["redundancy_numbers_old"] for p in points])
            total += got_old.sum()
            check(np.abs(got_old - red_old).max() < 1e-4, f"{label}: old redundancy numbers ({np.abs(got_old - red_old).max():.3g})")
        # The report forms the design at the observed old points, the reference at the
        # adjusted ones: they differ by the residuals over the extent (15 mm / 500 m), so the
        # redundancy numbers agree to 1e-4.
        check(np.abs(got_new - red_new).max() < 1e-4, f"{label}: new redundancy numbers ({np.abs(got_new - red_new).max():.3g})")
        # The redundancy numbers of all coordinates add up to r = 3n - u (rounding: 1e-9).
        check(abs(total - (3 * n - u)) < 1e-9, f"{label}: redundancy numbers add up to {total} for r = {3 * n - u}")

        # The global test and the tests of the points against scipy.stats on the dense model
        # (relative 1e-6: the figures come from the same solution, the statistics from two
        # libraries).
        glob, tests = point_tests(old, new, sigma_new, s_old, True)
        g = report["global_test"]
        for key in ("statistic", "quantile", "p_value"):
            check(abs(g[key] - glob[key]) <= 1e-6 * abs(glob[key]), f"{label}: global {key} {g[key]} against {glob[key]}")
        check(g["degrees_of_freedom"] == glob["degrees_of_freedom"], f"{label}: global degrees of freedom")
        for point, ref in zip(points, tests):
            got = point["test"]
            for key in ("t_prio", "t_post", "p_prio", "p_post"):
                check(abs(got[key] - ref[key]) <= 1e-5 * abs(ref[key]) + 1e-12,
                      f"{label} {point['name']}: {key} {got[key]} against {ref[key]}")
            for key in ("gross_error_mm", "mdb_mm"):
                check(np.abs(np.array(got[key]) - ref[key]).max() <= 1e-5 * np.abs(ref[key]).max(),
                      f"{label} {point['name']}: {key}")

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
